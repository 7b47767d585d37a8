#include "platform/signals.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

volatile sig_atomic_t ending = 0;
volatile sig_atomic_t interrupt = 0;
// Standard input was a terminal when the handlers were installed.
bool input_was_terminal = false;

void on_ending(int number) { ending = number; }
void on_interrupt(int) { interrupt = 1; }

bool install(int number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    // No SA_RESTART: a read waiting for a typed line returns.
    action.sa_flags = 0;
    if (::sigemptyset(&action.sa_mask) != 0) return false;
    return ::sigaction(number, &action, nullptr) == 0;
}

bool signal_pending() { return ending != 0 || interrupt != 0; }

// Input that the stream has read from its descriptor and not yet given
// out: a poll of the descriptor does not see it.
bool buffered(FILE* in) {
#ifdef __GLIBC__
    return in->_IO_read_ptr < in->_IO_read_end;
#else
    (void)in;
    return true;  // cannot be told: read at once, never wait on the descriptor
#endif
}

}  // namespace

bool install_signal_handlers() {
    input_was_terminal = ::isatty(STDIN_FILENO) == 1;
    return install(SIGHUP, on_ending) && install(SIGTERM, on_ending) && install(SIGINT, on_interrupt);
}

int ending_signal() { return ending; }

bool take_interrupt() {
    if (!interrupt) return false;
    interrupt = 0;
    return true;
}

void note_hang_up() { ending = SIGHUP; }

InputWait wait_for_input(FILE* in, const std::function<void()>& idle) {
    bool idle_done = false;
    for (;;) {
        if (ending) return InputWait::ending;
        if (interrupt) return InputWait::interrupted;
        int fd = ::fileno(in);
        if (fd < 0 || buffered(in)) return InputWait::ready;
        struct pollfd p = {fd, POLLIN, 0};
        if (!idle_done) {
            int n = ::poll(&p, 1, 0);
            if (n < 0 && errno == EINTR) continue;
            // Input, an end or an error: the read tells which.
            if (n != 0) return InputWait::ready;
            idle();
            idle_done = true;
            continue;
        }
        // The signals are blocked from the look at the flags until the
        // wait has begun, so that one that comes in between cuts the wait
        // short instead of waiting with it.
        sigset_t blocked, old;
        if (::sigemptyset(&blocked) != 0 || ::sigaddset(&blocked, SIGHUP) != 0 ||
            ::sigaddset(&blocked, SIGTERM) != 0 || ::sigaddset(&blocked, SIGINT) != 0 ||
            ::sigprocmask(SIG_BLOCK, &blocked, &old) != 0)
            return InputWait::ready;  // the read waits instead
        int n = 0, error = 0;
        if (!signal_pending()) {
            n = ::ppoll(&p, 1, nullptr, &old);
            error = errno;
        }
        if (::sigprocmask(SIG_SETMASK, &old, nullptr) != 0) return InputWait::ready;
        if (n > 0 || (n < 0 && error != EINTR)) return InputWait::ready;
        // A signal: the flags tell which.
    }
}

bool input_lost(FILE* in) {
    if (std::ferror(in)) return true;
    int fd = ::fileno(in);
    if (fd != STDIN_FILENO || !input_was_terminal) return false;
    // A terminal that hung up answers no request.
    struct termios settings;
    return ::tcgetattr(fd, &settings) != 0 && errno == EIO;
}
