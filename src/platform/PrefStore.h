#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace quillow {

// One stored value: the store keeps integers, floats and strings as three separate kinds.
using PrefValue = std::variant<int32_t, float, std::string>;

// The value stored under `key` when it is of kind T, otherwise `fallback`.
template <typename T>
T ReadPref(const std::map<std::string, PrefValue>& values, const std::string& key,
           const T& fallback) {
    auto it = values.find(key);
    if (it == values.end()) {
        return fallback;
    }
    if (const T* v = std::get_if<T>(&it->second)) {
        return *v;
    }
    return fallback;
}

class PrefStore;

// Writes `value` under `key` as its own kind (integer, float or string).
void WritePref(PrefStore& store, const std::string& key, const PrefValue& value);

// The exit status of a process that quit with progress the store could not write.
inline constexpr int kExitSaveFailed = 3;

// Why the last commit failed, in the terms the player is told.
enum class SaveFailure { None, DiskFull, Locked, ReadOnly, Other };

// The line shown to the player while commits fail ("Your progress can't be saved: ..."); empty
// for None.
std::string SaveFailureNotice(SaveFailure failure);

// The persistent key-value store the saved game lives in. Reads of a missing key, or of a key
// stored under another kind, return the given default. Writes are buffered in memory and made
// durable by Commit(), which the engine calls at the end of every frame that changed anything
// and at once on pause and quit.
class PrefStore {
  public:
    virtual ~PrefStore() = default;

    virtual int32_t GetInt(const std::string& key, int32_t fallback = 0) const = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0.0f) const = 0;
    virtual std::string GetString(const std::string& key,
                                  const std::string& fallback = "") const = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;

    // Every entry with its value, sorted by key (for dumps and tools).
    virtual std::map<std::string, PrefValue> Entries() const = 0;

    // True when changes are waiting for Commit().
    virtual bool Dirty() const = 0;
    // Makes every buffered change durable in one transaction; returns false (and logs) on failure,
    // keeping the changes buffered so the next commit tries again.
    virtual bool Commit() = 0;
    // How many commits actually wrote something since the store was opened.
    virtual int64_t CommitCount() const = 0;

    // The commit at the end of a frame: it never waits for a lock another program holds (it fails
    // at once and is tried again later), and it may put the changes off to a later frame while
    // the store is busy shrinking its log. True unless it failed.
    virtual bool CommitWithoutWaiting() { return Commit(); }
    // Why the latest commit failed; None once one has succeeded.
    virtual SaveFailure LastFailure() const { return SaveFailure::None; }
    // What went wrong, for the log and the terminal; empty when nothing did.
    virtual std::string LastFailureText() const { return {}; }
};

// A store that lives only in memory: for tests, and for tools that must not touch a save.
class MemoryPrefStore : public PrefStore {
  public:
    int32_t GetInt(const std::string& key, int32_t fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::map<std::string, PrefValue> Entries() const override;
    bool Dirty() const override { return dirty_; }
    bool Commit() override;
    int64_t CommitCount() const override { return commits_; }

  protected:
    std::map<std::string, PrefValue> values_;
    bool dirty_ = false;
    int64_t commits_ = 0;
};

}  // namespace quillow
