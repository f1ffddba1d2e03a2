#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/SafeFile.h"

namespace quillow {

// The application's data folder: the saved game, the cached configuration and shared screenshots
// live here. Relative names only; writes are atomic (temporary file, then rename).
class DataFolder {
  public:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    // $XDG_DATA_HOME/quillow, or ~/.local/share/quillow.
    static std::filesystem::path DefaultRoot();
    // Creates the folder (and its parents) unless it is there; an error text when it cannot, or
    // when the name is taken by something that is not a folder.
    std::optional<std::string> Create() const;
    // Creates the folder and checks that it can be written; an error text when it cannot.
    // Temporary files a killed run left behind are removed on the way, so only a program that
    // holds the folder's save lock, or one that needs none, may call it.
    std::optional<std::string> Prepare() const;
    // Removes "<name>.tmp" files (and links) at the top of the folder: only a run killed in the
    // middle of a write leaves one, and nothing ever reads them.
    void RemoveStaleTemporaries() const;

    const std::filesystem::path& root() const { return root_; }
    // A path below the root; nullopt for a name that is absolute or climbs out with "..".
    std::optional<std::filesystem::path> Resolve(const std::string& name) const;
    // The whole file when it is a regular one of at most `maxBytes`; anything else (a FIFO, a
    // device, a folder, a huge file) is refused with a log line, and a missing file silently.
    std::optional<std::string> Read(const std::string& name, size_t maxBytes = kMaxReadBytes) const;
    // Writes the whole file atomically; false (and a log line) on failure, leaving any old file.
    bool Write(const std::string& name, const std::string& bytes) const;
    bool Exists(const std::string& name) const;
    bool Remove(const std::string& name) const;

  private:
    std::filesystem::path root_;
};

}  // namespace quillow
