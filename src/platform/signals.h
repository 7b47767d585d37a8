// Signals that end or interrupt the editor, and the wait for input.
//
// Hang-up (the terminal closed) and termination end the editor at its next
// wait for input; an interrupt (Ctrl-C) drops the line being typed.  The
// handlers only set flags.  They are installed without SA_RESTART, so that
// a read of the console cut short by a signal returns (EINTR) and the
// editor looks at the flags.
#pragma once

#include <cstdio>
#include <functional>

// Installs the handlers of SIGHUP, SIGTERM and SIGINT.  False, errno set,
// when one cannot be installed.
[[nodiscard]] bool install_signal_handlers();
// The hang-up or termination signal received, or 0.
int ending_signal();
// Takes an interrupt received since the last call: true once for it.
bool take_interrupt();
// Ends the editor as a hang-up does: for a terminal that went away without
// the signal reaching the editor (yet).
void note_hang_up();

enum class InputWait {
    ready,        // a read can begin
    interrupted,  // an interrupt was received (not yet taken)
    ending,       // a hang-up or termination was received
};
// Waits until the stream holds input, or a signal comes.  When no input is
// there at once, `idle` is called first, once: input may be a long time
// coming.  A stream that is not a file descriptor's is always ready.
InputWait wait_for_input(FILE* in, const std::function<void()>& idle);
// True when the end of input read from the stream is not the end of what
// was typed: a read failed, or the terminal it came from is gone.
bool input_lost(FILE* in);
