#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace quillow::testing {

// A small tmpfs of its own, for the faults of a full or read-only disk. Mounting needs root (or
// CAP_SYS_ADMIN); where it is not allowed, error() says why and the test skips with it.
class ScratchDisk {
  public:
    explicit ScratchDisk(const std::string& size = "1m") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillow-disk-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = std::string("cannot make a mount point: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            error_ = std::string("cannot mount a tmpfs here (needs root or CAP_SYS_ADMIN): ") +
                     std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~ScratchDisk() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

    // Remounts read-only or read-write; false when the system refuses.
    bool SetReadOnly(bool readOnly) {
        const unsigned long flags = readOnly ? MS_REMOUNT | MS_RDONLY : MS_REMOUNT + 0UL;
        return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
    }

    // Writes a filler file until the disk has no room left; returns its path.
    std::filesystem::path Fill() {
        const std::filesystem::path filler = path_ / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0) {
            return filler;
        }
        const std::vector<char> block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        // Whatever is left is smaller than a block; take it too.
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
        return filler;
    }

  private:
    std::filesystem::path path_;
    std::string error_;
    bool mounted_ = false;
};

}  // namespace quillow::testing

#define QUILLOW_NEED_SCRATCH_DISK(disk) \
    if (!(disk).ok())                   \
    GTEST_SKIP() << (disk).error()
