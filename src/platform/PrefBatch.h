#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PrefStore.h"

namespace quillow {

// The changes a buffered store has not yet made durable, in the form one transaction applies
// them: first, when asked for, the removal of every stored entry; then the newest value (or the
// removal) of each changed key.
class PrefBatch {
  public:
    void Put(const std::string& key, PrefValue value);
    void Remove(const std::string& key);
    // Drops every change so far: the batch now starts by removing every stored entry.
    void Clear();

    bool Empty() const { return !clearsFirst_ && changes_.empty(); }
    bool ClearsFirst() const { return clearsFirst_; }
    // Each changed key with its new value, or nothing when the key is removed.
    const std::map<std::string, std::optional<PrefValue>>& Changes() const { return changes_; }
    // How many operations the transaction makes (the clear counts as one).
    size_t OperationCount() const { return changes_.size() + (clearsFirst_ ? 1 : 0); }

    // Puts back in front of this batch one that was handed on earlier but not made durable, so
    // the two go together: every key keeps its newest change, and a clear made since still wipes
    // whatever the earlier batch would have written.
    void MergeEarlier(const PrefBatch& earlier);
    // The stored entries after the batch is applied to `entries`.
    void ApplyTo(std::map<std::string, PrefValue>& entries) const;

  private:
    bool clearsFirst_ = false;
    std::map<std::string, std::optional<PrefValue>> changes_;
};

// True when the two are the same value of the same kind; floats compare by their bits, so -0.0
// differs from 0.0 and a NaN equals the same NaN.
bool SamePrefValue(const PrefValue& a, const PrefValue& b);

// One value as stored in the browser: a kind byte (the PrefValue alternative index), then the
// int32 or the float's bits in little-endian order, or the string's bytes as they are.
std::string EncodeStoredPref(const PrefValue& value);
// The value of EncodeStoredPref's bytes; nothing for bytes it cannot have written.
std::optional<PrefValue> DecodeStoredPref(std::string_view bytes);

// The save failure that a browser storage error (a DOMException name such as
// "QuotaExceededError") is told to the player as.
SaveFailure BrowserStorageFailure(std::string_view errorName);

}  // namespace quillow
