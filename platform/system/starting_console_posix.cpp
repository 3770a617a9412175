/*
 * On POSIX the streams already reach the starting terminal, so nothing is done.
 */
#include "platform/system/starting_console.h"

void reachStartingConsole() {}
