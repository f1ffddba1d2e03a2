#include "platform/DataFolder.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quillow {

namespace fs = std::filesystem;

fs::path DataFolder::DefaultRoot() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "quillow";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share" / "quillow";
    }
    return fs::current_path() / "quillow-data";
}

std::optional<std::string> DataFolder::Prepare() const {
    std::error_code ec;
    fs::create_directories(root_, ec);
    if (ec) {
        return "cannot create the data folder " + root_.string() + ": " + ec.message();
    }
    if (!fs::is_directory(root_, ec)) {
        return "the data folder " + root_.string() + " is not a folder";
    }
    if (::access(root_.c_str(), W_OK | X_OK) != 0) {
        return "the data folder " + root_.string() + " cannot be written";
    }
    return std::nullopt;
}

std::optional<fs::path> DataFolder::Resolve(const std::string& name) const {
    fs::path rel(name);
    while (!rel.empty() && rel.has_root_path()) {
        rel = rel.relative_path();  // "/save.txt" names a file at the root of the folder
    }
    if (rel.empty()) {
        return std::nullopt;
    }
    for (const auto& part : rel) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    return root_ / rel;
}

std::optional<std::string> DataFolder::Read(const std::string& name) const {
    auto path = Resolve(name);
    if (!path) {
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool DataFolder::Write(const std::string& name, const std::string& bytes) const {
    auto path = Resolve(name);
    if (!path) {
        spdlog::error("refusing to write outside the data folder: {}", name);
        return false;
    }
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    fs::path temp = *path;
    temp += ".tmp";
    // Written, flushed to the disk, then renamed: after a crash or power loss the name holds
    // either the old file or the whole new one.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        spdlog::error("cannot write {}: {}", temp.string(), std::strerror(errno));
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        spdlog::error("cannot write {}: {}", temp.string(), std::strerror(savedErrno));
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, *path, ec);
    if (ec) {
        spdlog::error("cannot replace {}: {}", path->string(), ec.message());
        fs::remove(temp, ec);
        return false;
    }
    const int dir = ::open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool DataFolder::Exists(const std::string& name) const {
    auto path = Resolve(name);
    std::error_code ec;
    return path && fs::exists(*path, ec);
}

bool DataFolder::Remove(const std::string& name) const {
    auto path = Resolve(name);
    std::error_code ec;
    return path && fs::remove(*path, ec);
}

}  // namespace quillow
