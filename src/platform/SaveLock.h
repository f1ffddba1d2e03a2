#pragma once

#include <filesystem>
#include <memory>

namespace quillow {

// A hold on a data folder's save for as long as a game plays on it: an advisory lock on the file
// "quillow.lock" in the folder, let go when the process ends however it ends. Tools that replace
// a save ask for it first, so they never write under a running game that keeps the save in
// memory and would write its own over theirs.
class SaveLock {
  public:
    // The hold, or null when another process has it (or the lock file cannot be made).
    static std::unique_ptr<SaveLock> TryTake(const std::filesystem::path& folder);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

  private:
    explicit SaveLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace quillow
