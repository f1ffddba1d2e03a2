/*
 * Keeps preferences in one in-memory map, where each key holds a single value together with its
 * kind. Setters and deletions change the map at once, so reads see them before any commit, and
 * they raise dirty_. Commit writes nothing out: it lowers that flag and counts the batch.
 */
#include "platform/PrefStore.h"

namespace quillow {

// A variant holds one alternative at a time, so the last branch can take the string without
// testing. A fourth kind in PrefValue would need its own branch, or std::get would throw.
void WritePref(PrefStore& store, const std::string& key, const PrefValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
        store.SetInt(key, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        store.SetFloat(key, *f);
    } else {
        store.SetString(key, std::get<std::string>(value));
    }
}

int32_t MemoryPrefStore::GetInt(const std::string& key, int32_t fallback) const {
    return ReadPref<int32_t>(values_, key, fallback);
}
float MemoryPrefStore::GetFloat(const std::string& key, float fallback) const {
    return ReadPref<float>(values_, key, fallback);
}
std::string MemoryPrefStore::GetString(const std::string& key, const std::string& fallback) const {
    return ReadPref<std::string>(values_, key, fallback);
}
// Replaces the value and its kind: after SetInt on a key that held a string, GetString gives its
// fallback. Storing an equal value still marks the store dirty.
void MemoryPrefStore::SetInt(const std::string& key, int32_t value) {
    values_[key] = value;
    dirty_ = true;
}
void MemoryPrefStore::SetFloat(const std::string& key, float value) {
    values_[key] = value;
    dirty_ = true;
}
void MemoryPrefStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    dirty_ = true;
}
bool MemoryPrefStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}
// Removing a missing key changes nothing, so it causes no commit.
void MemoryPrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) {
        dirty_ = true;
    }
}
void MemoryPrefStore::DeleteAll() {
    values_.clear();
    dirty_ = true;
}
std::map<std::string, PrefValue> MemoryPrefStore::Entries() const {
    return values_;
}
std::string SaveFailureNotice(SaveFailure failure) {
    switch (failure) {
        case SaveFailure::None:
            return "";
        case SaveFailure::DiskFull:
            return "Your progress can't be saved: the disk is full";
        case SaveFailure::Locked:
            return "Your progress can't be saved: another program is using the save";
        case SaveFailure::ReadOnly:
            return "Your progress can't be saved: the save folder is read-only";
        // A new enumerator without a case would also end at the general line below.
        case SaveFailure::Other:
            break;
    }
    return "Your progress can't be saved: the save cannot be written";
}

bool MemoryPrefStore::Commit() {
    if (dirty_) {
        ++commits_;
        dirty_ = false;
    }
    return true;
}

}  // namespace quillow
