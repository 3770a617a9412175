/*
 * POSIX interpreters run shell scripts, so ".sh" files are listed.
 */
#include "platform/script_files.h"

bool platformRunsShellScripts()
{
    return true;
}
