#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillow {

// The most any file the game reads may hold unless its reader asks for less: far above every
// file of ours, far below what would hurt to hold in memory.
inline constexpr size_t kMaxReadBytes = 16 * 1024 * 1024;

// The whole of `path` when it is a regular file of at most `maxBytes` bytes; otherwise nothing,
// with *error (when given) saying why, without the path ("it is a FIFO, not a regular file").
// Opening never waits: a FIFO or a device is refused before a byte is read, so neither a pipe with
// no writer nor an endless device can stall or flood us.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path,
                                           size_t maxBytes = kMaxReadBytes,
                                           std::string* error = nullptr);

// Replaces `path` with `bytes` so that after a crash or a power cut the name holds either the
// old file or the whole new one (see AtomicFile): only a missing name or a regular file is
// written, never a link, a FIFO, a device or a folder; every write, flush and close is checked.
// False with *error set on failure, and the old file is left as it was.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

// What a file that is not a regular one is, for messages: "a folder", "a FIFO", "a device"...
const char* FileKindName(unsigned int mode);

// Suffix of the temporary files WriteFileAtomically leaves behind only when killed mid-write.
inline constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace quillow
