#include "platform/desktop/QuitSignals.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace quillow {

namespace {

volatile std::sig_atomic_t gReceived = 0;

extern "C" void NoteQuitSignal(int signal) {
    // Ctrl-C or Ctrl-\ pressed again: the player does not want to wait for the quit. A second
    // SIGHUP or SIGTERM is only noted, as a closing terminal may send SIGHUP twice (the kernel and
    // the shell both do).
    if (gReceived != 0 && (signal == SIGINT || signal == SIGQUIT)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    if (gReceived == 0) {
        gReceived = signal;
    }
}

}  // namespace

QuitSignals::QuitSignals() {
    gReceived = 0;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal ignored from the start stays so: `nohup quillow` plays on when its terminal
        // closes, and a game started in the background from a script is not ended by Ctrl-C.
        if (sigaction(kSignals[i], nullptr, &previous_[i]) != 0 ||
            previous_[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = kSignals[i] == SIGPIPE ? SIG_IGN : NoteQuitSignal;
        sigemptyset(&action.sa_mask);
        // A read or write the signal interrupts goes on rather than failing.
        action.sa_flags = SA_RESTART;
        if (sigaction(kSignals[i], &action, nullptr) != 0) {
            spdlog::warn("signal {}: {}", kSignals[i], std::strerror(errno));
            continue;
        }
        installed_[i] = true;
    }
}

QuitSignals::~QuitSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (installed_[i]) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
}

int QuitSignals::Received() {
    return gReceived;
}

}  // namespace quillow
