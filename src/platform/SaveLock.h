#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace quillow {

// A hold on a data folder's save for as long as a game plays on it: an advisory lock on the file
// "quillow.lock" in the folder, let go when the process ends however it ends. A game, and a tool
// that replaces a save, take it alone, since a second writer would overwrite the first one's
// progress with its own; a tool that only reads a save shares it with other readers.
class SaveLock {
  public:
    // What asking for the hold came to: the hold, or why there is none.
    struct Attempt {
        std::unique_ptr<SaveLock> lock;
        // True when another process holds the save; false without a lock means the lock file
        // could not be made or locked, and `error` says why.
        bool heldElsewhere = false;
        // Empty with a lock; otherwise one sentence naming the folder and the reason, worded the
        // same for every command.
        std::string error;
    };

    // The hold for a game or a tool that writes the save, creating the lock file in `folder`,
    // which must exist already. While only readers hold the save, it waits up to kReaderWaitMs
    // for them to finish.
    static Attempt TryTake(const std::filesystem::path& folder);
    // A hold shared with other readers, for a tool that only reads the save; never given while a
    // game or a writer holds it. It creates nothing: a folder without a lock file has no game on
    // it, since a game makes the file before it opens the save.
    static Attempt TryShare(const std::filesystem::path& folder);

    static constexpr const char* kFileName = "quillow.lock";
    static constexpr int kReaderWaitMs = 2000;

    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

  private:
    // `fd` -1 is a shared hold on a folder without a lock file.
    explicit SaveLock(int fd) : fd_(fd) {}
    static Attempt Try(const std::filesystem::path& folder, bool shared);
    int fd_;
};

}  // namespace quillow
