#include "platform/system/termination.h"

// Windows asks a windowed program to end through its windows, which the event loop handles.
void quitEventLoopOnTerminationSignals() {}
