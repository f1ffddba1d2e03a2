#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <streambuf>

#include "platform/MessageText.h"
#include "platform/SafeFile.h"

namespace quillow {

namespace fs = std::filesystem;

namespace {

// Why `path` may not be replaced, or empty when it is missing or a regular file. lstat, so that
// a link is seen as one and never followed to what it names.
std::string WhyNotReplaceable(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    }
    if (S_ISREG(info.st_mode)) {
        return {};
    }
    return std::string("it is ") + FileKindName(info.st_mode) + ", not a regular file";
}

// Collects what a writer streams and hands it on to the file in large pieces.
class FileBuffer : public std::streambuf {
  public:
    explicit FileBuffer(AtomicFile& file) : file_(file) {
        setp(chunk_.data(), chunk_.data() + chunk_.size());
    }

  protected:
    int_type overflow(int_type ch) override {
        if (!Drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return Drain() ? 0 : -1; }

  private:
    bool Drain() {
        const bool written =
            file_.Write(std::string_view(pbase(), static_cast<size_t>(pptr() - pbase())));
        setp(chunk_.data(), chunk_.data() + chunk_.size());
        return written;
    }

    AtomicFile& file_;
    std::array<char, 64 * 1024> chunk_{};
};

}  // namespace

AtomicFile::AtomicFile(fs::path path) : path_(std::move(path)), temp_(path_) {
    temp_ += kTemporarySuffix;
    if (std::string why = WhyNotReplaceable(path_); !why.empty()) {
        error_ = "cannot write " + Escaped(path_.string()) + ": " + why;
        return;
    }
    // Whatever holds the temporary name (a file left by a killed run, or a link planted there)
    // goes first; unlink removes a link itself, never what it points at.
    if (::unlink(temp_.c_str()) != 0 && errno != ENOENT) {
        Fail("cannot write " + Escaped(temp_.string()), errno);
        return;
    }
    // O_EXCL with O_CREAT refuses any name that exists, links included, so nothing is followed.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        Fail("cannot write " + Escaped(temp_.string()), errno);
    }
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Fail(std::string what, int code) {
    if (error_.empty()) {
        error_ = std::move(what) + ": " + std::strerror(code);
    }
    Discard();
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temp_.c_str());
    }
}

bool AtomicFile::Write(std::string_view bytes) {
    if (!ok()) {
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("cannot write " + Escaped(temp_.string()), errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::ostream& AtomicFile::stream() {
    if (!stream_) {
        buffer_ = std::make_unique<FileBuffer>(*this);
        stream_ = std::make_unique<std::ostream>(buffer_.get());
    }
    return *stream_;
}

bool AtomicFile::Commit() {
    if (stream_) {
        const bool flushed = static_cast<bool>(stream_->flush());
        // A writer's own failure (a refused conversion, say) leaves the stream bad with no
        // failed write behind it.
        if (!flushed && ok()) {
            error_ = "cannot write " + Escaped(temp_.string()) + ": the writer failed";
            Discard();
        }
    }
    if (!ok()) {
        return false;
    }
    if (::fsync(fd_) != 0) {
        Fail("cannot write " + Escaped(temp_.string()), errno);
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    // The close can report a write that failed late.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp_.c_str());
        error_ = "cannot write " + Escaped(temp_.string()) + ": " + std::strerror(code);
        return false;
    }
    // The name may have been replaced by something else while the file was written.
    if (std::string why = WhyNotReplaceable(path_); !why.empty()) {
        ::unlink(temp_.c_str());
        error_ = "cannot write " + Escaped(path_.string()) + ": " + why;
        return false;
    }
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp_.c_str());
        error_ = "cannot replace " + Escaped(path_.string()) + ": " + std::strerror(code);
        return false;
    }
    fs::path folder = path_.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // The rename itself is made durable; a folder that cannot be synced loses nothing written.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace quillow
