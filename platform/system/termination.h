#pragma once

// Makes the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP on POSIX) quit the
// application's event loop instead of killing the process outright, so that a running command
// is ended and the private working folder is removed as on a normal close. Call once, after
// the application object exists.
void quitEventLoopOnTerminationSignals();
