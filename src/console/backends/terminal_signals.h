#pragma once
// The signals of a program that holds the terminal. SIGTERM, SIGHUP and SIGINT are only noted,
// for an orderly end at the next key wait (a pipe wakes a wait already begun). Every other
// signal whose default is to end the process first gives the terminal back (its settings from
// before, and the sequence that leaves the program's screen), then ends the process as it
// would have, so that its status and any core dump stay true.

#include <termios.h>

#include <string_view>

namespace logvane::terminal_signals {

// Opens the wake pipe; false, with errno set, when it cannot.
bool openWakePipe();
// Readable once an ending signal has arrived.
int wakeDescriptor();
// Empties the wake pipe.
void drainWake();

// Puts both kinds of handler in place. A fatal signal restores `saved` on `terminalFd` and
// writes `reset` there (as much of it as the handler can hold). A signal the program was
// started with ignored, or one a library handles, stays as it is.
void install(int terminalFd, const termios& saved, std::string_view reset);
// The terminal is being given back: a fatal signal from now on leaves it alone.
void terminalReleased();
// The handlers from before are back and the wake pipe is closed.
void uninstall();

// The ending signal that arrived, 0 for none.
int pending();
void clearPending();

}  // namespace logvane::terminal_signals
