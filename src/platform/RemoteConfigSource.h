#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Services.h"

namespace quillow {

// What every remote configuration source shares, whatever carries the bytes: where the document
// is, how long a fetch may take, how big a document may be, and which addresses are fetched.

struct RemoteConfigSettings {
    std::string url;
    double timeoutSeconds = 8.0;
};

// A served document larger than this is refused: the real one is a few hundred bytes.
inline constexpr size_t kRemoteConfigMaxBytes = 256 * 1024;

// Reads the address and time limit from the game data's scenes/config.json; an error text when
// the file or a value is missing or wrong.
std::optional<std::string> LoadRemoteConfigSettings(const std::filesystem::path& assetsDir,
                                                    RemoteConfigSettings* settings);

// Why the address is not fetched (only https:// ones are); nothing for one that is.
std::optional<std::string> RemoteConfigRefusal(const std::string& url);

// The time limit of one fetch in milliseconds: the setting held to 0.5 s .. 120 s.
long RemoteConfigTimeoutMs(double timeoutSeconds);

// The error text of a document over kRemoteConfigMaxBytes.
std::string RemoteConfigTooLarge();

// The outcome of a fetch that received `body` whole: the document, or the too-large error for
// one over kRemoteConfigMaxBytes.
RemoteFetch RemoteConfigReceived(std::string body);

// Writes the log line of a fetch's outcome.
void LogRemoteConfigOutcome(const std::string& url, const RemoteFetch& outcome);

}  // namespace quillow
