/*
 * Guards a save folder with flock on a file inside it: exclusive for a program that takes the
 * save, shared for one that just reads it. Both entry points go through Try, which opens the file,
 * checks that it is a regular one, locks it, and returns either a SaveLock or a message. The lock
 * lasts as long as the SaveLock, whose destructor closes the descriptor.
 */
#include "platform/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/SafeFile.h"

namespace quillow {

namespace {

// Why the lock file could not be opened, in the words of someone who can fix it.
std::string OpenProblem(int error, const std::filesystem::path& folder) {
    switch (error) {
        // Blaming the folder is right here: an exclusive open would have created a missing file,
        // and Try handles a shared open in an existing folder itself.
        case ENOENT:
            return "the folder " + folder.string() + " does not exist";
        case ENOTDIR:
            return folder.string() + " is not a folder";
        case EROFS:
            return "the folder is on a read-only disk";
        case EACCES:
        case EPERM:
            return "permission denied (the folder or the lock file belongs to another user, or "
                   "is read-only)";
        // O_NOFOLLOW makes open fail this way when the lock file's name is a link.
        case ELOOP:
            return "it is a symbolic link";
        default:
            return std::strerror(error);
    }
}

}  // namespace

SaveLock::Attempt SaveLock::TryTake(const std::filesystem::path& folder) {
    return Try(folder, false);
}

SaveLock::Attempt SaveLock::TryShare(const std::filesystem::path& folder) {
    return Try(folder, true);
}

SaveLock::Attempt SaveLock::Try(const std::filesystem::path& folder, bool shared) {
    const std::filesystem::path file = folder / kFileName;
    // Non-blocking, so that a FIFO put where the lock file belongs cannot hang the open.
    const int flags = (shared ? O_RDONLY : O_RDWR | O_CREAT) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // A shared attempt opens without O_CREAT or write access, so looking at a save leaves no lock
    // file behind and works in a read-only folder. The mode matters only when the file is created.
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) {
        // Copied at once, since the calls below may change errno.
        const int error = errno;
        if (shared && error == ENOENT) {
            struct stat info {};
            if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                // The folder exists but has no lock file, so there is nothing to lock. The attempt
                // succeeds with a SaveLock holding -1, which the destructor skips.
                return {std::unique_ptr<SaveLock>(new SaveLock(-1)), false, ""};
            }
        }
        return {nullptr, false,
                std::string(shared ? "cannot open the lock file " : "cannot make the lock file ") +
                    file.string() + (shared ? " to see whether a game plays on the save: " : ": ") +
                    OpenProblem(error, folder)};
    }
    // Owns the descriptor from here on, so each early return below closes it.
    std::unique_ptr<SaveLock> hold(new SaveLock(fd));
    struct stat info {};
    // A FIFO, or a folder opened for a shared attempt, can pass the open and is caught here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return {nullptr, false,
                "cannot use the lock file " + file.string() + ": it is " +
                    FileKindName(info.st_mode) + ", not a regular file; move it away"};
    }
    int locked = ::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    // Readers hold the save for the milliseconds a read takes, so a game starting beside one
    // waits for it rather than play without saving.
    if (locked != 0 && errno == EWOULDBLOCK && !shared && ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Getting the shared lock showed that no exclusive holder was there, just readers. Each
        // round sleeps 10 ms and tries the exclusive lock again, so a limit of 50 would give five
        // tries. If a game holds the file, the shared attempt fails and the answer comes without
        // waiting.
        for (int waited = 0; locked != 0 && waited < kReaderWaitMs; waited += 10) {
            ::usleep(10 * 1000);
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        }
        if (locked != 0) {
            ::flock(fd, LOCK_UN);
            // The calls above may have changed errno, and the test below needs this value to
            // report the save as in use.
            errno = EWOULDBLOCK;
        }
    }
    if (locked != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            // The true marks a save in use, as distinct from a lock file that can't be opened or
            // locked.
            return {nullptr, true,
                    "another program is using the save in " + folder.string() +
                        " (a Quillow game or tool holds " + file.string() + "); quit it first"};
        }
        return {nullptr, false, "cannot lock " + file.string() + ": " + std::strerror(error)};
    }
    return {std::move(hold), false, ""};
}

SaveLock::~SaveLock() {
    // Closing the descriptor also releases its flock.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace quillow
