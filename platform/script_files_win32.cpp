/*
 * Answers no on Windows, so ".sh" files stay unlisted.
 */
#include "platform/script_files.h"

bool platformRunsShellScripts()
{
    return false;
}
