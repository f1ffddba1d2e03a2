#pragma once

#include <csignal>
#include <cstddef>

namespace quillow {

// While an instance lives, the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP when its
// terminal closes, SIGQUIT) only note that the game should quit, so that the window quits as when
// it is closed, with its save; a second Ctrl-C or Ctrl-\ ends the process at once, for a quit that
// hangs.
// SIGPIPE is ignored, so that a closed pipe on standard output or error cannot end the game
// unsaved. A signal that was ignored already is left so; the handlers that were there before come
// back when it goes.
class QuitSignals {
  public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that asked to quit since this instance was made, or 0.
    static int Received();

  private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
    static constexpr size_t kCount = sizeof(kSignals) / sizeof(kSignals[0]);
    struct sigaction previous_[kCount] {};
    bool installed_[kCount] = {};
};

}  // namespace quillow
