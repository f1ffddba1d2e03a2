/*
 * Ties an exclusive flock on a file in the data folder to the lifetime of one object.
 */
#include "platform/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quillow {

std::unique_ptr<SaveLock> SaveLock::TryTake(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "quillow.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return nullptr;
    }
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for its holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SaveLock>(new SaveLock(fd));
}

// Closing the descriptor releases the lock; the file itself stays in the folder.
SaveLock::~SaveLock() {
    ::close(fd_);
}

}  // namespace quillow
