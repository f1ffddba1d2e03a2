#include "platform/DataFolder.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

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
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            spdlog::error("cannot write {}", temp.string());
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            spdlog::error("cannot write {}", temp.string());
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, *path, ec);
    if (ec) {
        spdlog::error("cannot replace {}: {}", path->string(), ec.message());
        fs::remove(temp, ec);
        return false;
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
