#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillow {

// Where the game's read-only data (art, scene values) is looked for, in order:
//   1. $QUILLOW_DATA_DIR, when set (and then only there: a wrong setting is an error, not skipped);
//   2. <folder of the running executable>/../share/quillow, the installed layout;
//   3. the source tree's data/ folder, for binaries run from a build tree.
// A folder counts when it holds an art/ folder.
struct DataDirSearch {
    std::optional<std::filesystem::path> found;
    std::vector<std::filesystem::path> tried;
};

// Runs the search with explicit inputs (an empty value skips that place); FindDataDir uses it.
DataDirSearch SearchDataDir(const std::optional<std::string>& envValue,
                            const std::filesystem::path& executable,
                            const std::filesystem::path& sourceDataDir);

// The data folder for this process, or nullopt with `*error` naming every place it looked.
std::optional<std::filesystem::path> FindDataDir(std::string* error = nullptr);

// The running executable's own path (from /proc/self/exe), or empty when it cannot be read.
std::filesystem::path ExecutablePath();

}  // namespace quillow
