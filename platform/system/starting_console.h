#pragma once

// Makes what the program writes to stdout and stderr before any window exists (the help, the
// version, a refused argument) reach the terminal that started it. On POSIX they lead there
// already. On Windows the program is a window program, which gets no console of its own: its
// streams are joined to the console of the process that started it, where there is one and
// where they do not already lead to a pipe or a file. Call before writing.
void reachStartingConsole();
