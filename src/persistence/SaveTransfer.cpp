/*
 * Turns the entries of a preference store into one line of text and back, and replaces a store's
 * contents with entries read that way. On the way out the entries become JSON, which is
 * compressed, base64-encoded and framed by a versioned tag and a checksum. Parse takes the frame
 * apart first, then unpacks, compares the checksum and checks the entries one by one; it touches
 * no store itself. Entries reach a store through Replace, which ApplyPendingImport calls for an
 * import left in the shared pendingImport. Backup puts an exported line into a file under a name
 * not yet taken.
 */
#include "persistence/SaveTransfer.h"

#if QUILLOW_HAS_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Deflate.h"

namespace quillow {

namespace {

using nlohmann::json;

// A character's position is its six-bit value, for the encoder and the decoder alike.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Indexed by the position of the alternative a PrefValue holds, and by the numbers KindOf returns.
// The names are also written into the JSON, so changing one makes lines already exported
// unreadable.
constexpr const char* kKindNames[3] = {"int", "float", "string"};
// Deeper JSON than this is no save of ours: the reader never recurses further.
constexpr int kMaxDepth = 8;
// A text longer than this cannot decode to an allowed save, whatever its compression (zlib adds
// at most about one part in a thousand, base64 a third).
constexpr size_t kMaxTextBytes =
    (SaveTransfer::kMaxDecodedBytes + SaveTransfer::kMaxDecodedBytes / 512 + 64) / 3 * 4 + 64;

// Packs three bytes into four characters of six bits each, and fills a short last group with '='.
// The two bytes 0x4D 0x61 give v = 0x4D6100, whose six-bit parts 19, 22 and 4 come out as "TWE=".
std::string Base64Encode(const std::vector<unsigned char>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v =
            (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left over: one gives two characters and "==", two give three characters
    // and "=".
    if (i < bytes.size()) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) {
            v |= uint32_t{bytes[i + 1]} << 8;
        }
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Strict reverse of Base64Encode: white space inside the text, foreign characters and misplaced
// padding give nullopt. An empty text decodes to no bytes.
std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::array<int, 256> value{};
    // -1 marks a character outside the alphabet; '=' is one of them, so padding has to be
    // recognised before the lookup.
    value.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i) {
        value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        uint32_t v = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // Padding counts just in the last two places of the last group; anywhere else '='
            // falls through to the lookup and is refused.
            if (c == '=' && last && j >= 2) {
                ++padding;
                v <<= 6;
                continue;
            }
            const int d = value[static_cast<unsigned char>(c)];
            // The padding test refuses a character that follows '=', as in "TW=E".
            if (d < 0 || padding > 0) {
                return std::nullopt;
            }
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        // v holds 24 bits whatever the padding, so the padding alone decides how many bytes are
        // real: "TWE=" has one '=' and yields two.
        out.push_back(static_cast<unsigned char>(v >> 16));
        if (padding < 2) {
            out.push_back(static_cast<unsigned char>(v >> 8));
        }
        if (padding < 1) {
            out.push_back(static_cast<unsigned char>(v));
        }
    }
    return out;
}

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// An empty result means failure. That is unambiguous, since a zlib stream has a header and a
// trailer even for an empty text.
std::vector<unsigned char> Compress(const std::string& text, SaveTransfer::Codec codec) {
#if QUILLOW_HAS_ZLIB
    if (codec == SaveTransfer::Codec::Default) {
        // The buffer has the worst-case size up front; compress2 then overwrites size with the
        // length really used, which the resize below needs.
        uLongf size = compressBound(static_cast<uLong>(text.size()));
        std::vector<unsigned char> out(size);
        if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                      static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK) {
            return {};
        }
        out.resize(size);
        return out;
    }
#endif
    (void)codec;
    return ZlibCompress(Bytes(text), Effort::Best);
}

// Too large is kept apart from damaged because Parse tells the player something different for
// each.
enum class Unpacked { Ok, Damaged, TooLarge };

// Inflates a zlib stream into at most `limit` bytes.
Unpacked Decompress(const std::vector<unsigned char>& bytes, size_t limit, std::string& out,
                    SaveTransfer::Codec codec) {
#if QUILLOW_HAS_ZLIB
    if (codec == SaveTransfer::Codec::Default) {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) {
            return Unpacked::Damaged;
        }
        stream.next_in = const_cast<Bytef*>(bytes.data());
        stream.avail_in = static_cast<uInt>(bytes.size());
        // Output is taken in pieces of 16 KiB, so a small input that expands enormously is stopped
        // near the limit instead of being unpacked in full.
        std::array<char, 16384> chunk{};
        // Starts as Damaged, so a break that sets nothing is a refusal.
        Unpacked result = Unpacked::Damaged;
        while (true) {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = static_cast<uInt>(chunk.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            const size_t produced = chunk.size() - stream.avail_out;
            // Tested before the append, so out does not grow past the limit; a text of exactly
            // limit bytes still passes.
            if (out.size() + produced > limit) {
                result = Unpacked::TooLarge;
                break;
            }
            out.append(chunk.data(), produced);
            if (status == Z_STREAM_END) {
                // Bytes left over after the stream's end mean the packed part is not what Encode
                // wrote.
                result = stream.avail_in == 0 ? Unpacked::Ok : Unpacked::Damaged;
                break;
            }
            // Input that was cut short ends here: inflate can make no more progress and reports
            // something other than Z_OK. Without this exit the loop would not end.
            if (status != Z_OK || (produced == 0 && stream.avail_in == 0)) {
                break;
            }
        }
        // The breaks above all lead here, so zlib's own state is released on refusals too.
        inflateEnd(&stream);
        return result;
    }
#endif
    (void)codec;
    const Inflated inflated = ZlibDecompress(bytes, limit);
    switch (inflated.status) {
        case Inflated::Status::Ok:
            out.assign(inflated.bytes.begin(), inflated.bytes.end());
            return Unpacked::Ok;
        case Inflated::Status::TooLarge:
            return Unpacked::TooLarge;
        case Inflated::Status::Damaged:
            break;
    }
    return Unpacked::Damaged;
}

// The same sum as zlib's crc32, whichever compressor packed the line.
uint32_t Checksum(std::string_view text) {
    return Crc32(Bytes(text));
}

// Pads to the eight digits Parse insists on: 0x1A2B becomes "00001a2b". to_chars writes no
// terminator, so the ninth, zeroed element ends the string.
std::string Hex(uint32_t value) {
    std::array<char, 9> text{};
    std::to_chars(text.data(), text.data() + 8, value, 16);
    std::string s(text.data());
    return std::string(8 - s.size(), '0') + s;
}

// Returns a view into the caller's text, which has to outlive it. A text of nothing but white
// space becomes empty.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The reason must not be empty, because Parsed::ok() takes an empty error for success.
SaveTransfer::Parsed Refuse(std::string why) {
    SaveTransfer::Parsed parsed;
    parsed.error = std::move(why);
    return parsed;
}

const std::string kDamaged =
    "This is not a whole Quillow save: it may have been cut short or changed on the way.";

}  // namespace

// Tries exact names first, then the prefix, then the per-world patterns. "0Lvl" gives 0 and
// "12Coins" gives 2, while "Coins" without a world number gives nullopt, because regex_match has
// to match the whole key.
std::optional<size_t> SaveTransfer::KindOf(const std::string& key) {
    static const std::regex kWorldInt("[0-9]+Lvl");
    static const std::regex kWorldString("[0-9]+(Coins|SaveUpdates|Exp)");
    static const std::map<std::string, size_t> kGlobal = {
        {"Version", 1},
        {"QuitTime", 2},
        {"OfflineEarningsOneSecond", 2},
        {"TimeBoostOffline", 0},
        {"TutorialStep", 0},
        {"QuillowTutorial", 0},
        {"RatePressed", 0},
        {"SharedBefore", 0},
        {"MusicOn", 0},
        {"SoundOn", 0},
        {"VibrationOn", 0},
        {"NotificationOn", 0},
        {"ABTEST", 2},
        {"ABTestCurrentCohort", 0},
        {"Notation", 0},
        {"TextSize", 0},
        {"ReduceMotion", 0},
        {"HurryHintSeen", 0},
    };
    if (const auto it = kGlobal.find(key); it != kGlobal.end()) {
        return it->second;
    }
    // rfind with position 0 looks at the start of the key alone, which makes it a prefix test.
    if (key.rfind("Statisticks", 0) == 0) {
        return 2;
    }
    if (std::regex_match(key, kWorldInt)) {
        return 0;
    }
    if (std::regex_match(key, kWorldString)) {
        return 2;
    }
    return std::nullopt;
}

std::optional<std::string> SaveTransfer::Export(const PrefStore& store, std::string* error,
                                                Codec codec) {
    json entries = json::object();
    for (const auto& [key, value] : store.Entries()) {
        json entry = json::object();
        const size_t kind = value.index();
        // The kind is stored beside the value, as in {"0Lvl":{"int":5}}, because a JSON number
        // alone does not tell an integer entry from a float one.
        std::visit([&entry, kind](const auto& v) { entry[kKindNames[kind]] = v; }, value);
        entries[key] = std::move(entry);
    }
    const json document = {{"version", kVersion}, {"entries", std::move(entries)}};
    std::string text;
    // dump() throws on a string that is not valid UTF-8; the error becomes a message here instead
    // of leaving Export.
    try {
        text = document.dump();
    } catch (const json::exception&) {
        if (error != nullptr) {
            *error = "The save holds a text that is not UTF-8 and cannot be exported.";
        }
        return std::nullopt;
    }
    std::string line = Encode(text, codec);
    if (line.empty()) {
        if (error != nullptr) {
            *error = "The save could not be compressed.";
        }
        return std::nullopt;
    }
    return line;
}

// The checksum covers the document before compression, so it is the same for both codecs even
// where their packed bytes differ. Returns an empty string when compression fails.
std::string SaveTransfer::Encode(const std::string& document, Codec codec) {
    const std::vector<unsigned char> packed = Compress(document, codec);
    if (packed.empty()) {
        return {};
    }
    return std::string(kTag) + std::to_string(kVersion) + ":" + Base64Encode(packed) + ":" +
           Hex(Checksum(document));
}

SaveTransfer::Parsed SaveTransfer::Parse(std::string_view raw, Codec codec) {
    const std::string_view text = Trim(raw);
    const std::string_view tag = kTag;
    // substr shortens itself to what is there, so a text shorter than the tag simply compares
    // unequal.
    if (text.substr(0, tag.size()) != tag) {
        return Refuse("This is not a Quillow save: a save starts with \"QUILLOW-SAVE-\".");
    }
    // With the 1 MiB limit this comes to 1,400,980 characters; a longer text is turned away before
    // memory is spent on decoding it.
    if (text.size() > kMaxTextBytes) {
        return Refuse("This save is too large: a save holds at most 1 MiB.");
    }
    const std::string_view rest = text.substr(tag.size());
    const size_t firstColon = rest.find(':');
    const size_t lastColon = rest.rfind(':');
    // Both colons are needed. A further colon between them would end up in the base64 part and be
    // refused there, as ':' is not in the alphabet.
    if (firstColon == std::string_view::npos || lastColon == firstColon) {
        return Refuse(kDamaged);
    }
    int version = 0;
    const std::string_view versionText = rest.substr(0, firstColon);
    const auto read =
        std::from_chars(versionText.data(), versionText.data() + versionText.size(), version);
    // from_chars stops at the first character it cannot use, so "1x" reads as 1; comparing the end
    // pointer catches that.
    if (versionText.empty() || read.ec != std::errc() ||
        read.ptr != versionText.data() + versionText.size() || version < 1) {
        return Refuse(kDamaged);
    }
    // Comes before the checksum and the unpacking, so a later format with a different body still
    // gets the advice to update rather than the message about damage.
    if (version > kVersion) {
        return Refuse("This save comes from a newer version of Quillow (save format " +
                      std::to_string(version) + "): update the game to import it.");
    }
    const std::string_view checksumText = rest.substr(lastColon + 1);
    uint32_t checksum = 0;
    const auto sum = std::from_chars(checksumText.data(), checksumText.data() + checksumText.size(),
                                     checksum, 16);
    // The fixed length catches a line that lost its last characters, which would otherwise still
    // read as a shorter hex number.
    if (checksumText.size() != 8 || sum.ec != std::errc() ||
        sum.ptr != checksumText.data() + checksumText.size()) {
        return Refuse(kDamaged);
    }
    // For "1:AAAA:0011aabb" the colons are at 1 and 6, so four characters from position 2 are
    // decoded.
    const auto packed = Base64Decode(rest.substr(firstColon + 1, lastColon - firstColon - 1));
    if (!packed) {
        return Refuse(kDamaged);
    }
    std::string document;
    switch (Decompress(*packed, kMaxDecodedBytes, document, codec)) {
        case Unpacked::Ok:
            break;
        case Unpacked::TooLarge:
            return Refuse("This save is too large: a save holds at most 1 MiB.");
        case Unpacked::Damaged:
            return Refuse(kDamaged);
    }
    if (Checksum(document) != checksum) {
        return Refuse(kDamaged);
    }
    bool tooDeep = false;
    // The flag stays set once the limit is passed, so the text is refused below whatever the
    // parser made of the rest.
    const json::parser_callback_t depthGuard = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    // The last argument turns exceptions off: malformed JSON comes back as a discarded value,
    // tested next.
    json parsed = json::parse(document, depthGuard, false);
    // The order matters: contains() comes before each [] because [] on a missing key would insert
    // it. The version inside must equal the one in the tag, which the checksum does not cover.
    if (tooDeep || parsed.is_discarded() || !parsed.is_object() || !parsed.contains("entries") ||
        !parsed["entries"].is_object() || !parsed.contains("version") ||
        parsed["version"] != version) {
        return Refuse(kDamaged);
    }
    Parsed result;
    for (const auto& [key, entry] : parsed["entries"].items()) {
        // Exactly one member, the kind's name with its value; two would leave open which one
        // counts.
        if (!entry.is_object() || entry.size() != 1) {
            return Refuse(kDamaged);
        }
        const std::string& kindName = entry.begin().key();
        const json& value = entry.begin().value();
        std::optional<PrefValue> stored;
        // An unsigned number past the signed range would wrap if read as a signed one.
        const bool inRange =
            value.is_number_unsigned()
                ? value.get<uint64_t>() <=
                      static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                : value.is_number_integer() &&
                      value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                      value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (kindName == "int" && inRange) {
            // 2147483647 is the largest accepted; 2147483648 leaves stored empty and the whole
            // text is refused.
            stored = static_cast<int32_t>(value.get<int64_t>());
        } else if (kindName == "float" && value.is_number() && std::isfinite(value.get<double>()) &&
                   std::fabs(value.get<double>()) <= std::numeric_limits<float>::max()) {
            // Whole numbers are accepted too, so 3 reads as 3.0. A value such as 1e39 was ruled
            // out above, as converting it to float would be undefined.
            stored = static_cast<float>(value.get<double>());
        } else if (kindName == "string" && value.is_string()) {
            stored = value.get<std::string>();
        }
        // Also reached for a kind name that is none of the three.
        if (!stored) {
            return Refuse(kDamaged);
        }
        const auto expected = KindOf(key);
        // A key KindOf does not know is kept with the kind the text gives it.
        if (expected && *expected != stored->index()) {
            return Refuse("This save holds a value of the wrong kind for \"" + key.substr(0, 64) +
                          "\" (" + kindName + " where the game keeps " + kKindNames[*expected] +
                          ").");
        }
        // Collected in a local result, so a refusal at a later entry drops all those read before
        // it.
        result.entries.emplace(key, std::move(*stored));
    }
    return result;
}

// Deleting first keeps keys that are missing from the new entries from surviving; an empty map
// therefore empties the store. The result is that of the commit.
bool SaveTransfer::Replace(PrefStore& store, const std::map<std::string, PrefValue>& entries) {
    store.DeleteAll();
    for (const auto& [key, value] : entries) {
        WritePref(store, key, value);
    }
    return store.Commit();
}

// Drops '-' and ':', so 23:59:59 becomes 235959; Windows does not allow a colon in a file name.
std::string SaveTransfer::Stamp(const LocalTime& time) {
    std::string stamp = time.ToIsoLocal();
    stamp.erase(
        std::remove_if(stamp.begin(), stamp.end(), [](char c) { return c == '-' || c == ':'; }),
        stamp.end());
    return stamp;
}

std::optional<std::filesystem::path> SaveTransfer::Backup(const PrefStore& store,
                                                          const DataFolder& folder,
                                                          const std::string& stamp,
                                                          std::string* error) {
    // On failure Export has already put its reason into error.
    const auto text = Export(store, error);
    if (!text) {
        return std::nullopt;
    }
    // Two imports within a second each keep their own backup.
    std::string name = "save-backup-" + stamp + ".txt";
    // Counts up from 2 until a name is free: the plain stamp first, then "-2", then "-3".
    for (int n = 2; folder.Exists(name); ++n) {
        name = "save-backup-" + stamp + "-" + std::to_string(n) + ".txt";
    }
    // Parse trims the added newline, so the file's contents can be imported as they are.
    if (!folder.Write(name, *text + "\n")) {
        if (error != nullptr) {
            *error = "The current save could not be backed up in " + folder.root().string() +
                     ", so nothing was imported.";
        }
        return std::nullopt;
    }
    return folder.root() / name;
}

bool SaveTransfer::ApplyPendingImport(PrefStore& store) {
    if (!pendingImport) {
        // Nothing waiting counts as success, so false is left to mean a failed commit.
        return true;
    }
    const auto entries = std::move(*pendingImport);
    // Moving out leaves the optional engaged, so it has to be reset. Doing so before Replace means
    // a failed commit is not tried again by the next call.
    pendingImport.reset();
    return Replace(store, entries);
}

}  // namespace quillow
