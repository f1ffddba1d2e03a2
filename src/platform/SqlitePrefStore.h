#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillow {

// The saved game on disk: one SQLite file, read whole into memory at open, written back one
// transaction per Commit(). Not thread-safe; the frame loop is its only user.
//
// The write-ahead log is kept small (well under 1 MB) so that a nearly full disk still takes
// every commit: once it holds kCheckpointPages pages a thread of the store's own copies it into
// the file and starts it over (the checkpoint, with its fsyncs, never runs on the frame loop).
// While that runs, end-of-frame commits wait: the changes stay in memory and go with the first
// frame after it (a few milliseconds on a local disk).
class SqlitePrefStore : public PrefStore {
  public:
    // Either a store or, when the file cannot be used at all, a message naming the path and why.
    struct OpenResult {
        std::unique_ptr<SqlitePrefStore> store;
        std::string error;
    };

    // Opens or creates the store at `path`, creating its folder. A file that is not a store, or
    // fails its integrity check, is renamed beside it (with its -wal/-shm files) and a fresh store
    // starts; RecoveredFrom() then names the backup. The store or one of its -wal/-shm/-journal
    // files being something other than a regular file (a FIFO, a device, a folder) is an error
    // that touches nothing.
    static OpenResult Open(const std::filesystem::path& path);
    // Reads the store at `path` and writes nothing, for a tool that only reads a save and for a
    // game that plays on a save another program writes: no file is created, moved or changed
    // (it also reads a store in a read-only folder), and a missing file reads as an empty store.
    // A damaged or unreadable file is an error saying why. The store keeps its entries in memory
    // only: every commit of a change fails as ReadOnly, or as RefuseWrites() says.
    static OpenResult OpenReadOnly(const std::filesystem::path& path);

  private:
    // Keeps construction to Open() while still letting it use std::make_unique.
    struct PassKey {
        explicit PassKey() = default;
    };

  public:
    SqlitePrefStore(PassKey, std::filesystem::path path);

    // Closing does not commit: uncommitted changes are dropped, as they would be in a crash.
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    int32_t GetInt(const std::string& key, int32_t fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    // Writing the value a key already holds changes nothing and leaves the store clean.
    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::map<std::string, PrefValue> Entries() const override;
    bool Dirty() const override { return deleteAllPending_ || !changedKeys_.empty(); }
    // Waits up to kLockWaitMs for a lock held by another program.
    bool Commit() override;
    int64_t CommitCount() const override { return commits_; }
    bool CommitWithoutWaiting() override;
    SaveFailure LastFailure() const override { return failure_; }
    std::string LastFailureText() const override { return failureText_; }

    static constexpr int kLockWaitMs = 2000;
    static constexpr int kCheckpointPages = 64;
    // What the log file is cut back to when it starts over after a checkpoint.
    static constexpr int64_t kLogSizeLimitBytes = 256 * 1024;
    // Pages in the log after the latest commit (it starts over once a checkpoint has copied it
    // all), and how many checkpoints the store's thread has finished.
    int LogPages() const { return logPages_; }
    int64_t CheckpointCount() const;
    const std::filesystem::path& Path() const { return path_; }
    // Where a damaged file found at open was moved to; empty when the file opened cleanly.
    const std::filesystem::path& RecoveredFrom() const { return recoveredFrom_; }
    // Runs SQLite's full integrity check on the file as committed; logs any problem it reports.
    bool CheckIntegrity() const;
    // True for a store from OpenReadOnly().
    bool ReadOnly() const { return readOnly_; }
    // How the commits of a read-only store fail from now on: `failure` for the player's notice,
    // `text` for the log.
    void RefuseWrites(SaveFailure failure, std::string text);

  private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    enum class OpenOutcome { Opened, Damaged, Failed };

    class Checkpointer;

    OpenOutcome Connect(std::string& reason);
    OpenOutcome ConnectReadOnly(std::string& reason);
    // SQLite's integrity check at open.
    OpenOutcome CheckFile(std::string& reason);
    OpenOutcome ReadEntries(std::string& reason);
    // The commit of a read-only store.
    bool Refuse();
    void StartCheckpointer();
    bool CommitNow();
    void Put(const std::string& key, PrefValue value);
    static int OnLogWritten(void* self, sqlite3* db, const char* schema, int pages);

    std::filesystem::path path_;
    std::filesystem::path recoveredFrom_;
    std::map<std::string, PrefValue> values_;
    // Keys whose value (or absence) in values_ is not yet on disk.
    std::set<std::string> changedKeys_;
    bool deleteAllPending_ = false;
    int64_t commits_ = 0;
    SaveFailure failure_ = SaveFailure::None;
    std::string failureText_;
    int logPages_ = 0;
    bool readOnly_ = false;
    SaveFailure refusal_ = SaveFailure::ReadOnly;
    std::string refusalText_;
    bool refusalLogged_ = false;

    // Declared before the statements so it is closed after they are finalized.
    std::unique_ptr<sqlite3, DatabaseCloser> db_;
    StatementPtr begin_;
    StatementPtr commit_;
    StatementPtr rollback_;
    StatementPtr upsert_;
    StatementPtr deleteOne_;
    StatementPtr deleteEvery_;
    // Declared after the connection so it stops (and closes its own) first: the store's
    // connection is then the last one and folds the log into the file as it closes.
    std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace quillow
