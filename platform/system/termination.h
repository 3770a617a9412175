#pragma once

// Makes the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP on POSIX) quit the
// application's event loop instead of killing the process outright, so that a running command
// is ended and the private working folder is removed as on a normal close. Call once, after
// the application object exists.
//
// Should the event loop not end the program within a few seconds of the request (its thread
// held up by a read that waits, say), the process ends as the signal would have ended it; a
// second request ends it at once.
void quitEventLoopOnTerminationSignals();
