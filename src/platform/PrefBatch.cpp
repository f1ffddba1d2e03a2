/*
 * Gathers changes to stored entries into one batch and converts single values to and from their
 * stored bytes. A batch is a clear flag and a map with one entry per changed key, so a later
 * change replaces an earlier one and the order of calls matters only through its result. ApplyTo
 * honours the flag before the map, which is why a key written after a clear survives it.
 * DecodeStoredPref reverses EncodeStoredPref.
 */
#include "platform/PrefBatch.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace quillow {

namespace {

// The variant index is written out as the kind byte, so reordering the alternatives would make
// stored entries decode as another kind; these checks stop the build instead.
static_assert(std::is_same_v<std::variant_alternative_t<0, PrefValue>, int32_t>);
static_assert(std::is_same_v<std::variant_alternative_t<1, PrefValue>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<2, PrefValue>, std::string>);
static_assert(sizeof(float) == sizeof(uint32_t));

uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void AppendLittleEndian(std::string& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((word >> shift) & 0xffu));
    }
}

// Needs at least four bytes and does not check; DecodeStoredPref tests the size first. It goes
// from the last byte to the first, so 01 02 00 00 gives 0x201, or 513.
uint32_t ReadLittleEndian(std::string_view bytes) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the cast to uint8_t, a byte of 0x80 or more could sign-extend and overwrite the
        // higher bits.
        word = (word << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    }
    return word;
}

}  // namespace

void PrefBatch::Put(const std::string& key, PrefValue value) {
    changes_.insert_or_assign(key, std::move(value));
}

void PrefBatch::Remove(const std::string& key) {
    // After a clear the key is gone anyway; recording it would only lengthen the transaction.
    if (clearsFirst_) {
        changes_.erase(key);
    } else {
        changes_.insert_or_assign(key, std::nullopt);
    }
}

void PrefBatch::Clear() {
    changes_.clear();
    clearsFirst_ = true;
}

void PrefBatch::MergeEarlier(const PrefBatch& earlier) {
    // This batch's own clear would wipe whatever the earlier one wrote, so there is nothing to
    // take over.
    if (clearsFirst_) {
        return;
    }
    clearsFirst_ = earlier.clearsFirst_;
    for (const auto& [key, change] : earlier.changes_) {
        // A batch that clears can still hold removals it had before an earlier merge; after the
        // clear they have no effect.
        if (clearsFirst_ && !change) {
            continue;
        }
        // emplace leaves a key that is already present alone, so the newer change wins: earlier
        // a=1, b=2 merged under a=5 gives a=5, b=2.
        changes_.emplace(key, change);
    }
}

void PrefBatch::ApplyTo(std::map<std::string, PrefValue>& entries) const {
    if (clearsFirst_) {
        entries.clear();
    }
    for (const auto& [key, change] : changes_) {
        if (change) {
            entries.insert_or_assign(key, *change);
        } else {
            entries.erase(key);
        }
    }
}

bool SamePrefValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&a)) {
        return FloatBits(*fa) == FloatBits(std::get<float>(b));
    }
    return a == b;
}

std::string EncodeStoredPref(const PrefValue& value) {
    std::string out;
    // The int32 1 becomes the five bytes 00 01 00 00 00.
    out.push_back(static_cast<char>(value.index()));
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
        AppendLittleEndian(out, static_cast<uint32_t>(*i));
    } else if (const float* f = std::get_if<float>(&value)) {
        AppendLittleEndian(out, FloatBits(*f));
    } else {
        out += std::get<std::string>(value);
    }
    return out;
}

std::optional<PrefValue> DecodeStoredPref(std::string_view bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    const std::string_view payload = bytes.substr(1);
    switch (static_cast<uint8_t>(bytes[0])) {
        case 0:
            if (payload.size() != 4) {
                return std::nullopt;
            }
            return PrefValue(static_cast<int32_t>(ReadLittleEndian(payload)));
        case 1: {
            if (payload.size() != 4) {
                return std::nullopt;
            }
            const uint32_t bits = ReadLittleEndian(payload);
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof(value));
            return PrefValue(value);
        }
        case 2:
            // Any length is valid here, so a lone kind byte is the empty string.
            return PrefValue(std::string(payload));
        default:
            return std::nullopt;
    }
}

SaveFailure BrowserStorageFailure(std::string_view errorName) {
    if (errorName == "QuotaExceededError") {
        return SaveFailure::DiskFull;
    }
    if (errorName == "ReadOnlyError") {
        return SaveFailure::ReadOnly;
    }
    // The connection was closed or an open was blocked by another tab, or the browser itself.
    if (errorName == "InvalidStateError" || errorName == "VersionError" ||
        errorName == "BlockedError") {
        return SaveFailure::Locked;
    }
    return SaveFailure::Other;
}

}  // namespace quillow
