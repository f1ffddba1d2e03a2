#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quillow::testing {

// Written by the game's first frames.
inline constexpr const char* kPlayingKey = "0Coins";

// The real window program run as its own process (QUILLOW_DESKTOP_BINARY, on the video driver
// the environment names), and the save it writes.
inline bool Stored(const std::filesystem::path& db, const char* key) {
    sqlite3* handle = nullptr;
    bool found = false;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 1000);
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT 1 FROM prefs WHERE key = ?", -1, &query, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(query, 1, key, -1, SQLITE_STATIC);
            found = sqlite3_step(query) == SQLITE_ROW;
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(handle);
    return found;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window's process, its output in a file; killed if the test ends with it still running.
class Window {
  public:
    // Plays from `dataDir` with `more` arguments, started through `launcher` (a program that runs
    // the rest of its arguments, such as nohup) when given; the output goes beside the folder.
    explicit Window(const std::filesystem::path& dataDir, const std::vector<std::string>& more = {},
                    const std::string& launcher = "")
        : log_(dataDir.parent_path() / "log") {
        std::vector<std::string> args = {QUILLOW_DESKTOP_BINARY, "--data-dir", dataDir.string(),
                                         "--config-url", ""};
        args.insert(args.end(), more.begin(), more.end());
        if (!launcher.empty()) {
            args.insert(args.begin(), launcher);
        }
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        // The window runs as from a shell: no signal ignored or blocked on its behalf.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, argv[0], &files, &attributes, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }
    ~Window() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool started() const { return pid_ > 0; }
    // False when the process has already ended: a pid of 0 or below would signal every process.
    bool Signal(int signal) const { return pid_ > 0 && ::kill(pid_, signal) == 0; }
    // The raw wait status once the process ended within `seconds`; -1 when it still runs.
    int WaitForEnd(double seconds) {
        if (pid_ <= 0) {
            return status_;
        }
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = status;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string log() const { return ReadText(log_); }

  private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Waits until the game has played its first frames into the save in `db`.
inline bool WaitUntilPlaying(const std::filesystem::path& db, Window& window) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (Stored(db, kPlayingKey)) {
            return true;
        }
        if (window.WaitForEnd(0.05) != -1) {
            return false;
        }
    }
    return false;
}

inline std::string Describe(int status) {
    if (status == -1) {
        return "still running";
    }
    if (WIFSIGNALED(status)) {
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace quillow::testing
