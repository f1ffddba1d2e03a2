/*
 * Reads whole files with a size limit and replaces files through AtomicFile, handing failures back
 * as text instead of throwing them. A read checks the kind of file by name, opens it, checks the
 * open descriptor again, and then copies blocks until end of file. The size is tested both before
 * and during the copy. Descriptor closes the file on every way out.
 */
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/AtomicFile.h"

namespace quillow {

namespace fs = std::filesystem;

namespace {

// Callers may pass null when they don't want the reason.
void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

// Expects a mode that is not a regular file's; one that is would get the last text. The link case
// needs a mode from lstat or the like, as stat follows links.
const char* KindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    return "not a plain file";
}

// Sole owner of one descriptor, not copyable because two owners would close the same number twice.
// A negative value means nothing is held.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and says whether the close itself succeeded (it can report a failed write).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

}  // namespace

std::optional<std::string> ReadRegularFile(const fs::path& path, size_t maxBytes,
                                           std::string* error) {
    struct stat info {};
    // False, with *error set, when `info` is not of a regular file.
    const auto regular = [&] {
        if (S_ISREG(info.st_mode)) {
            return true;
        }
        SetError(error,
                 std::string("it is ") + FileKindName(info.st_mode) + ", not a regular file");
        return false;
    };
    // Checked before opening too: opening some devices has effects of its own.
    if (::stat(path.c_str(), &info) != 0) {
        SetError(error, std::strerror(errno));
        return std::nullopt;
    }
    if (!regular()) {
        return std::nullopt;
    }
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the name since the check, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        SetError(error, std::strerror(errno));
        return std::nullopt;
    }
    // The name may have come to mean another file between stat and open, so the kind and size that
    // count are those of the descriptor.
    if (::fstat(fd.get(), &info) != 0) {
        SetError(error, std::strerror(errno));
        return std::nullopt;
    }
    if (!regular()) {
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        SetError(error, "it is larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    };
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        return tooLarge();
    }
    std::string bytes;
    // Comes after the size test, so the reservation can't exceed maxBytes.
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came; trying again loses nothing.
            if (errno == EINTR) {
                continue;
            }
            SetError(error, std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        // The file may grow while it is read.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            return tooLarge();
        }
        // A file of exactly maxBytes is accepted: with a limit of 10 and 8 bytes held, a block of
        // 2 is appended, while a block of 3 makes 11 and is refused.
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
    AtomicFile file(path);
    // Commit runs only after a complete Write, so a partial write never replaces the old file.
    if (file.Write(bytes) && file.Commit()) {
        return true;
    }
    SetError(error, file.error());
    return false;
}

const char* FileKindName(unsigned int mode) {
    return KindOfMode(static_cast<mode_t>(mode));
}

}  // namespace quillow
