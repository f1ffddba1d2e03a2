#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PrefStore.h"

namespace quillow {

class DataFolder;
struct LocalTime;

// A whole save as one line of text, for moving a farm to another machine: a tag with the format's
// version, the store's entries with their kinds as JSON, compressed and base64-encoded, and a
// checksum of that JSON. A text is read whole or refused whole: nothing half-read reaches a store.
class SaveTransfer {
  public:
    static constexpr int kVersion = 1;
    static constexpr const char* kTag = "QUILLOW-SAVE-";
    // The largest JSON a text may decode to.
    static constexpr size_t kMaxDecodedBytes = 1 << 20;

    // The compressor a line is packed and unpacked with. Default: the zlib library where the
    // program has it, our own deflate otherwise (the browser); Own: ours everywhere. Each reads
    // the lines the other writes.
    enum class Codec { Default, Own };

    struct Parsed {
        std::map<std::string, PrefValue> entries;
        // Empty when the text was read; otherwise why it was refused, in words for a player.
        std::string error;
        bool ok() const { return error.empty(); }
    };

    // The line for every entry of `store`; nullopt with `error` set when an entry cannot be
    // written (a text that is not UTF-8).
    static std::optional<std::string> Export(const PrefStore& store, std::string* error,
                                             Codec codec = Codec::Default);
    // The line for a JSON document as Export writes it: tag, packed document, checksum.
    static std::string Encode(const std::string& document, Codec codec = Codec::Default);
    // Reads a line made by Export (surrounding white space allowed). Refused: a text that is
    // damaged, from a newer version, too large, or that holds a value of the wrong kind for a key
    // the game uses.
    static Parsed Parse(std::string_view text, Codec codec = Codec::Default);
    // The kind a key of the game's save holds: 0 integer, 1 float, 2 string; nullopt for a key the
    // game does not use.
    static std::optional<size_t> KindOf(const std::string& key);

    // Replaces everything in `store` with `entries` and commits it as one transaction.
    static bool Replace(PrefStore& store, const std::map<std::string, PrefValue>& entries);

    // A time as the backup's name carries it: "20271231T235959", local time.
    static std::string Stamp(const LocalTime& time);
    // Writes the current save beside the store as a dated backup ("save-backup-STAMP.txt") and
    // returns its path; nullopt with `error` set when it cannot be written.
    static std::optional<std::filesystem::path> Backup(const PrefStore& store,
                                                       const DataFolder& folder,
                                                       const std::string& stamp,
                                                       std::string* error);

    // An import asked for in the game: applied to the store between the old scene's end and the
    // new one's start, so nothing of the old scene writes over it on its way out.
    static inline std::optional<std::map<std::string, PrefValue>> pendingImport;
    // A word for the player that the next scene's settings panel shows once.
    static inline std::string pendingNotice;
    // Applies `pendingImport` to `store`, if any; false when the commit failed.
    static bool ApplyPendingImport(PrefStore& store);
};

}  // namespace quillow
