/*
 * Picks, creates and checks one folder on disk, then reads, writes, tests and deletes files in it
 * by relative name. Every call that takes a name sends it through Resolve first, and a name
 * refused there never reaches the disk. Prepare builds on Create and ends with the sweep of
 * leftover temporary files. Failures come back as an error text, nullopt or false.
 */
#include "platform/DataFolder.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace quillow {

namespace fs = std::filesystem;

fs::path DataFolder::DefaultRoot() {
    // A relative XDG_DATA_HOME is passed over, since it would make the folder depend on the
    // working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "quillow";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share" / "quillow";
    }
    return fs::current_path() / "quillow-data";
}

std::optional<std::string> DataFolder::Create() const {
    std::error_code ec;
    fs::create_directories(root_, ec);
    if (ec) {
        return "cannot create the data folder " + root_.string() + ": " + ec.message();
    }
    // Follows links, so a link to a folder passes.
    if (!fs::is_directory(root_, ec)) {
        return "the data folder " + root_.string() + " is not a folder";
    }
    return std::nullopt;
}

std::optional<std::string> DataFolder::Prepare() const {
    if (auto error = Create()) {
        return error;
    }
    // Adding or renaming an entry in a folder takes both write and search permission on it.
    if (::access(root_.c_str(), W_OK | X_OK) != 0) {
        return "the data folder " + root_.string() + " cannot be written";
    }
    RemoveStaleTemporaries();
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
    // Compares whole parts: "a..b" passes, while "a/../b" is refused although it would stay
    // inside.
    for (const auto& part : rel) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    return root_ / rel;
}

std::optional<std::string> DataFolder::Read(const std::string& name, size_t maxBytes) const {
    auto path = Resolve(name);
    if (!path) {
        return std::nullopt;
    }
    std::error_code ec;
    // Looks at the name itself without following a link, so a dangling link is not taken for a
    // missing file and goes on to the read.
    if (!fs::exists(fs::symlink_status(*path, ec))) {
        return std::nullopt;
    }
    std::string error;
    auto bytes = ReadRegularFile(*path, maxBytes, &error);
    if (!bytes) {
        spdlog::warn("ignoring {}: {}", path->string(), error);
    }
    return bytes;
}

bool DataFolder::Write(const std::string& name, const std::string& bytes) const {
    auto path = Resolve(name);
    if (!path) {
        spdlog::error("refusing to write outside the data folder: {}", name);
        return false;
    }
    std::error_code ec;
    // The error is not checked here, because without the parent folder the write below fails and
    // reports it.
    fs::create_directories(path->parent_path(), ec);
    std::string error;
    if (!WriteFileAtomically(*path, bytes, &error)) {
        spdlog::error("{}", error);
        return false;
    }
    return true;
}

void DataFolder::RemoveStaleTemporaries() const {
    std::error_code ec;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        const std::string file = entry.filename().string();
        // The size test keeps a file whose whole name is the suffix.
        if (file.size() <= kTemporarySuffix.size() || !file.ends_with(kTemporarySuffix)) {
            continue;
        }
        std::error_code kindError;
        const fs::file_status status = fs::symlink_status(entry, kindError);
        // Folders are skipped because fs::remove would delete an empty one. For a link, only the
        // link goes, not its target.
        if (kindError || !(fs::is_regular_file(status) || fs::is_symlink(status))) {
            continue;
        }
        std::error_code removeError;
        if (fs::remove(entry, removeError)) {
            spdlog::info("removed {}, left by a run that ended in the middle of a write",
                         entry.string());
        }
    }
}

bool DataFolder::Exists(const std::string& name) const {
    auto path = Resolve(name);
    std::error_code ec;
    return path && fs::exists(*path, ec);
}

bool DataFolder::Remove(const std::string& name) const {
    auto path = Resolve(name);
    std::error_code ec;
    // Also false when there was nothing to remove, so callers for whom a missing file is fine test
    // Exists first.
    return path && fs::remove(*path, ec);
}

}  // namespace quillow
