/*
 * Finds the folder with the game's read-only data by probing candidate places in a fixed order and
 * keeping a list of those probed. FindDataDir gathers the inputs from the environment, the running
 * process and the build, and SearchDataDir probes with those values alone. When nothing is found,
 * the list becomes the error text. No result is cached, so each call reads the environment and the
 * disk again.
 */
#include "platform/AssetLocator.h"

#include <cstdlib>
#include <system_error>

namespace quillow {

namespace fs = std::filesystem;

namespace {

bool IsDataDir(const fs::path& dir) {
    // With an error code a missing or unreadable path yields false instead of an exception, so the
    // search can go on.
    std::error_code ec;
    return fs::is_directory(dir / "art", ec);
}

}  // namespace

DataDirSearch SearchDataDir(const std::optional<std::string>& envValue, const fs::path& executable,
                            const fs::path& sourceDataDir) {
    DataDirSearch search;
    auto consider = [&](const fs::path& dir) {
        // Recorded before the test, so that a failed search can name this place too.
        search.tried.push_back(dir);
        if (IsDataDir(dir)) {
            search.found = dir;
            return true;
        }
        return false;
    };
    if (envValue.has_value()) {
        // An explicit setting that is wrong must be reported, not silently replaced by another
        // copy.
        consider(fs::path(*envValue));
        return search;
    }
    if (!executable.empty()) {
        const fs::path installed = executable.parent_path() / ".." / "share" / "quillow";
        std::error_code ec;
        // Folds the ".." away: /opt/bin/game gives /opt/share/quillow. The weak form accepts a
        // path whose tail does not exist; if it still fails, the path is tidied as text only.
        const fs::path normal = fs::weakly_canonical(installed, ec);
        if (consider(ec ? installed.lexically_normal() : normal)) {
            return search;
        }
    }
    if (!sourceDataDir.empty()) {
        consider(sourceDataDir);
    }
    return search;
}

fs::path ExecutablePath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

std::optional<fs::path> FindDataDir(std::string* error) {
    std::optional<std::string> env;
    // A variable set to nothing counts as unset, so the other places are still searched.
    if (const char* value = std::getenv("QUILLOW_DATA_DIR"); value != nullptr && value[0] != '\0') {
        env = value;
    }
#ifdef QUILLOW_SOURCE_DATA_DIR
    const fs::path source = QUILLOW_SOURCE_DATA_DIR;
#else
    const fs::path source;
#endif
    DataDirSearch search = SearchDataDir(env, ExecutablePath(), source);
    if (search.found) {
        return search.found;
    }
    if (error != nullptr) {
        std::string message =
            "cannot find the game's data folder (a folder holding art/); looked in:";
        for (const auto& dir : search.tried) {
            message += "\n  " + dir.string();
        }
        if (env) {
            message += "\n(set by QUILLOW_DATA_DIR)";
        } else {
            message += "\nset QUILLOW_DATA_DIR to the folder that holds art/";
        }
        *error = message;
    }
    return std::nullopt;
}

}  // namespace quillow
