#include "platform/SqlitePrefStore.h"

#include "platform/BitCast.h"
#include "platform/SafeFile.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/MessageText.h"

namespace quillow {

namespace fs = std::filesystem;

namespace {

// Stored in the kind column; equal to the PrefValue alternative index so the two cannot drift.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;
static_assert(std::is_same_v<std::variant_alternative_t<kKindInt, PrefValue>, int32_t>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindFloat, PrefValue>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindString, PrefValue>, std::string>);

// The value column has no declared type on purpose: REAL affinity would store integral floats as
// integers on disk and turn -0.0 into 0.0.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL, "
    "value) WITHOUT ROWID";

constexpr int kRestartLockWaitMs = 100;

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int systemErrno = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (systemErrno != 0) {
        text += " (";
        text += std::strerror(systemErrno);
        text += ")";
    }
    return text;
}

SaveFailure Classify(int rc, int systemErrno) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return SaveFailure::DiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SaveFailure::Locked;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return SaveFailure::ReadOnly;
        default:
            break;
    }
    // SQLite reports a write that the system refused as an I/O error; the system says why.
    switch (systemErrno) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return SaveFailure::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return SaveFailure::ReadOnly;
        default:
            return SaveFailure::Other;
    }
}

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    int size = sqlite3_column_bytes(statement, column);
    return text != nullptr ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// Bound without a copy: callers step and reset the statement while `text` is alive.
int BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        return SQLITE_TOOBIG;
    }
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

int StepAndReset(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&a)) {
        return BitCast<uint32_t>(*fa) == BitCast<uint32_t>(std::get<float>(b));
    }
    return a == b;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

// Files SQLite keeps beside the database; they belong to the damaged file and must go with it.
constexpr const char* kSiblingSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path SiblingOf(const fs::path& file, const char* suffix) {
    fs::path sibling = file;
    sibling += suffix;
    return sibling;
}

// Renames the damaged file and its siblings to a fresh "<name>.corrupt-<time>" beside it.
bool MoveAside(const fs::path& path, fs::path& backup, std::string& error) {
    std::string base = path.string() + ".corrupt-" + Timestamp();
    backup = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(backup, ec)); ++n) {
        backup = base + "-" + std::to_string(n);
    }
    fs::rename(path, backup, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : kSiblingSuffixes) {
        fs::path sibling = SiblingOf(path, suffix);
        if (!fs::exists(fs::symlink_status(sibling, ec))) {
            continue;
        }
        fs::rename(sibling, SiblingOf(backup, suffix), ec);
        if (ec) {
            error = "moving " + sibling.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// `path` for a "file:" address: every byte but the plain ones percent-encoded, so that "?", "#"
// and "%" in a folder's name stay part of the name.
std::string UriPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                           (ch >= '0' && ch <= '9') || ch == '/' || ch == '-' || ch == '_' ||
                           ch == '.' || ch == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

// The files SQLite opens for the store must be regular ones: it would block reading a FIFO, and
// writing into one loses every commit. Empty when they are (or do not exist yet).
std::string SpecialFileProblem(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return path.string() + " is " + FileKindName(info.st_mode) + ", not a regular file";
    }
    for (const char* suffix : kSiblingSuffixes) {
        const fs::path sibling = SiblingOf(path, suffix);
        if (::lstat(sibling.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            return sibling.string() + " is " + FileKindName(info.st_mode) +
                   ", not a regular file; move it away and start again";
        }
    }
    return "";
}

}  // namespace

// Copies the log into the store file on a thread of its own, through a second connection, in
// SQLite's passive mode, which never takes the write lock. The frame loop does not commit while
// it runs (CommitWithoutWaiting puts the frame's changes off), so each checkpoint copies the whole
// log and this thread, not the frame loop, starts the log over.
class SqlitePrefStore::Checkpointer {
  public:
    // Nothing when the second connection cannot be had.
    static std::unique_ptr<Checkpointer> Start(const fs::path& path) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
        if (rc != SQLITE_OK) {
            spdlog::warn("the preference store {} checkpoints on the frame loop: {}", path.string(),
                         Describe(raw, rc));
            return nullptr;
        }
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Only the write that starts the log over waits; a passive checkpoint never does.
        sqlite3_busy_timeout(raw, kRestartLockWaitMs);
        // A connection finds the log only when it first reads; until then a checkpoint through
        // it silently does nothing.
        int64_t userVersion = 0;
        const auto keep = [](void* out, int, char** values, char**) {
            *static_cast<int64_t*>(out) = values[0] != nullptr ? std::atoll(values[0]) : 0;
            return 0;
        };
        const int read = sqlite3_exec(raw, "PRAGMA user_version", keep, &userVersion, nullptr);
        if (read != SQLITE_OK) {
            spdlog::warn("the preference store {} checkpoints on the frame loop: {}", path.string(),
                         Describe(raw, read));
            return nullptr;
        }
        return std::make_unique<Checkpointer>(std::move(db), path, userVersion);
    }

    Checkpointer(std::unique_ptr<sqlite3, DatabaseCloser> db, fs::path path, int64_t userVersion)
        : db_(std::move(db)),
          path_(std::move(path)),
          userVersion_(userVersion),
          thread_([this] { Loop(); }) {}

    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    void Request() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requested_ = true;
            busy_ = true;
        }
        wake_.notify_one();
    }
    // From a request until the checkpoint it asked for is over.
    bool Busy() const { return busy_.load(std::memory_order_acquire); }
    int64_t Runs() const { return runs_.load(std::memory_order_acquire); }

  private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return requested_ || stop_; });
            if (stop_) {
                return;
            }
            requested_ = false;
            lock.unlock();
            int logPages = 0;
            int copied = 0;
            const int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE,
                                                     &logPages, &copied);
            if (rc == SQLITE_OK && logPages > 0 && copied == logPages) {
                StartLogOver();
            }
            // Busy only means another checkpoint is running; the next request tries again.
            if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && !warned_) {
                warned_ = true;
                spdlog::warn("checkpoint of the preference store {} failed: {}", path_.string(),
                             Describe(db_.get(), rc));
            } else if (rc == SQLITE_OK) {
                warned_ = false;
            }
            runs_.fetch_add(1, std::memory_order_release);
            lock.lock();
            if (!requested_) {
                busy_.store(false, std::memory_order_release);
            }
        }
    }

    // The first write after a complete checkpoint starts the log over from its beginning, and
    // SQLite syncs the log's new header as it does; one small write from here (the file's user
    // version, rewritten unchanged) makes that fsync, and the cut back to the size limit, ours
    // rather than the frame loop's. A commit at pause or quit may hold the lock; it is waited for.
    void StartLogOver() {
        if (sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            const std::string rewrite = "PRAGMA user_version=" + std::to_string(userVersion_);
            if (sqlite3_exec(db_.get(), rewrite.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
                sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
            }
            if (sqlite3_get_autocommit(db_.get()) == 0) {
                sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
    }

    std::unique_ptr<sqlite3, DatabaseCloser> db_;
    fs::path path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stop_ = false;
    bool warned_ = false;
    int64_t userVersion_ = 0;
    std::atomic<bool> busy_{false};
    std::atomic<int64_t> runs_{0};
    // Last, so that it starts once everything it uses is ready.
    std::thread thread_;
};

void SqlitePrefStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqlitePrefStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqlitePrefStore::SqlitePrefStore(PassKey, fs::path path) : path_(std::move(path)) {}

SqlitePrefStore::~SqlitePrefStore() {
    checkpointer_.reset();
    if (db_ && Dirty()) {
        spdlog::warn("Closing the preference store {} with {} uncommitted changes", path_.string(),
                     changedKeys_.size() + (deleteAllPending_ ? 1 : 0));
    }
}

SqlitePrefStore::OpenResult SqlitePrefStore::Open(const fs::path& path) {
    fs::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
        return {nullptr, "the data folder " + folder.string() + " is a file, not a folder"};
    }
    fs::create_directories(folder, ec);
    if (ec) {
        return {nullptr, "cannot create the data folder " + folder.string() + ": " + ec.message()};
    }
    // SQLite creates its -wal and -shm files beside the store, so the folder itself must be
    // writable even when the store file already exists.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return {nullptr,
                "cannot write to the data folder " + folder.string() + ": " + std::strerror(errno)};
    }

    if (std::string problem = SpecialFileProblem(path); !problem.empty()) {
        return {nullptr, "cannot open the preference store: " + problem};
    }

    auto store = std::make_unique<SqlitePrefStore>(PassKey{}, path);
    std::string reason;
    OpenOutcome outcome = store->Connect(reason);
    if (outcome == OpenOutcome::Failed) {
        return {nullptr, "cannot open the preference store " + path.string() + ": " + reason};
    }
    if (outcome == OpenOutcome::Opened) {
        store->StartCheckpointer();
        return {std::move(store), ""};
    }

    store.reset();
    fs::path backup;
    std::string moveError;
    if (!MoveAside(path, backup, moveError)) {
        return {nullptr, "the preference store " + path.string() + " is damaged (" + reason +
                             ") and could not be moved aside to " + backup.string() + ": " +
                             moveError};
    }
    spdlog::error(
        "The preference store {} was damaged ({}); it was moved to {} and a fresh store was "
        "started",
        path.string(), reason, backup.string());

    store = std::make_unique<SqlitePrefStore>(PassKey{}, path);
    std::string freshReason;
    if (store->Connect(freshReason) != OpenOutcome::Opened) {
        return {nullptr, "cannot start a fresh preference store " + path.string() +
                             " after moving the damaged one to " + backup.string() + ": " +
                             freshReason};
    }
    store->recoveredFrom_ = backup;
    store->StartCheckpointer();
    return {std::move(store), ""};
}

SqlitePrefStore::OpenResult SqlitePrefStore::OpenReadOnly(const fs::path& path) {
    if (std::string problem = SpecialFileProblem(path); !problem.empty()) {
        return {nullptr, "cannot read the preference store: " + problem};
    }
    auto store = std::make_unique<SqlitePrefStore>(PassKey{}, path);
    store->readOnly_ = true;
    store->refusalText_ = "the preference store " + path.string() + " was opened to be read only";
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        return {std::move(store), ""};
    }
    std::string reason;
    const OpenOutcome outcome = store->ConnectReadOnly(reason);
    // Everything is in memory now; an open connection would only keep a writer from folding its
    // log into the file when it closes.
    store->db_.reset();
    switch (outcome) {
        case OpenOutcome::Opened:
            return {std::move(store), ""};
        case OpenOutcome::Damaged:
            return {nullptr, "the preference store " + path.string() + " is damaged (" + reason +
                                 "); it was left as it is"};
        case OpenOutcome::Failed:
            break;
    }
    return {nullptr, "cannot read the preference store " + path.string() + ": " + reason};
}

SqlitePrefStore::OpenOutcome SqlitePrefStore::ConnectReadOnly(std::string& reason) {
    struct stat info {};
    bool alone = true;
    for (const char* suffix : {"-wal", "-journal"}) {
        alone = alone && ::lstat(SiblingOf(path_, suffix).c_str(), &info) != 0;
    }
    // Without a log or a journal beside it the file is the whole save and is read as it stands,
    // with no lock and no -shm file; otherwise SQLite reads through the log.
    const std::string uri = "file:" + UriPath(path_.string()) + (alone ? "?immutable=1" : "");
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        reason = Describe(raw, rc);
        return IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    sqlite3* db = db_.get();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kLockWaitMs);
    if (const OpenOutcome checked = CheckFile(reason); checked != OpenOutcome::Opened) {
        return checked;
    }
    // A file with no tables at all is a store that was made and never written.
    sqlite3_stmt* countRaw = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &countRaw, nullptr);
    StatementPtr count(countRaw);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(count.get());
    }
    if (rc != SQLITE_ROW) {
        reason = "reading the file: " + Describe(db, rc);
        return IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    if (sqlite3_column_int64(count.get(), 0) == 0) {
        return OpenOutcome::Opened;
    }
    const OpenOutcome read = ReadEntries(reason);
    if (read == OpenOutcome::Failed && reason.find("no such table") != std::string::npos) {
        reason = "the file is not a preference store: " + reason;
        return OpenOutcome::Damaged;
    }
    return read;
}

SqlitePrefStore::OpenOutcome SqlitePrefStore::Connect(std::string& reason) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path_.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        reason = Describe(raw, rc);
        return OpenOutcome::Failed;
    }
    sqlite3* db = db_.get();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kLockWaitMs);
    // Until the file is known to be good, closing must not checkpoint into it or delete its log:
    // a damaged store is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) {
        reason = "the file is read-only";
        return OpenOutcome::Failed;
    }

    auto fail = [&](int code, const std::string& context) {
        reason = context + ": " + Describe(db, code);
        return IsDamage(code) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };
    auto prepare = [&](const char* sql, StatementPtr& out) {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        out.reset(statement);
        return code;
    };

    StatementPtr query;
    if ((rc = prepare("PRAGMA journal_mode=WAL", query)) != SQLITE_OK) {
        return fail(rc, "reading the file");
    }
    rc = sqlite3_step(query.get());
    if (rc != SQLITE_ROW) {
        return fail(rc, "reading the file");
    }
    std::string mode = ColumnBytes(query.get(), 0);
    query.reset();
    if (mode != "wal") {
        reason = "cannot switch to write-ahead logging (journal mode stays " + mode + ")";
        return OpenOutcome::Failed;
    }
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return fail(rc, "setting synchronous mode");
    }
    // Checkpoints are the store's own business (see StartCheckpointer); the log is cut back
    // whenever it starts over.
    const std::string logSettings = "PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=" +
                                    std::to_string(kLogSizeLimitBytes);
    if ((rc = sqlite3_exec(db, logSettings.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        return fail(rc, "setting up the log");
    }

    if (const OpenOutcome checked = CheckFile(reason); checked != OpenOutcome::Opened) {
        return checked;
    }

    if ((rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        return fail(rc, "creating the table");
    }

    struct Wanted {
        const char* sql;
        StatementPtr& into;
    };
    Wanted statements[] = {
        {"BEGIN IMMEDIATE", begin_},
        {"COMMIT", commit_},
        {"ROLLBACK", rollback_},
        {"INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
         upsert_},
        {"DELETE FROM prefs WHERE key = ?1", deleteOne_},
        {"DELETE FROM prefs", deleteEvery_},
    };
    for (Wanted& wanted : statements) {
        if ((rc = prepare(wanted.sql, wanted.into)) != SQLITE_OK) {
            // A "prefs" table of some other shape means this file is not one of our stores.
            reason = "the file is not a preference store: " + Describe(db, rc);
            return IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenOutcome::Damaged
                                                               : OpenOutcome::Failed;
        }
    }

    if (const OpenOutcome read = ReadEntries(reason); read != OpenOutcome::Opened) {
        return read;
    }

    // Taking the write lock once proves the store can be written before the game relies on it.
    if ((rc = StepAndReset(begin_.get())) != SQLITE_OK) {
        return fail(rc, "locking the file for writing");
    }
    StepAndReset(rollback_.get());
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenOutcome::Opened;
}

SqlitePrefStore::OpenOutcome SqlitePrefStore::CheckFile(std::string& reason) {
    sqlite3* db = db_.get();
    sqlite3_stmt* raw = nullptr;
    // The full check rather than quick_check: a store holds a few hundred small rows, so the
    // extra index and content checks cost well under a millisecond at start-up.
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr);
    StatementPtr query(raw);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(query.get());
    }
    if (rc != SQLITE_ROW) {
        reason = "checking integrity: " + Describe(db, rc);
        return IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    const std::string verdict = ColumnBytes(query.get(), 0);
    if (verdict != "ok") {
        reason = "integrity check failed: " + verdict;
        return OpenOutcome::Damaged;
    }
    return OpenOutcome::Opened;
}

SqlitePrefStore::OpenOutcome SqlitePrefStore::ReadEntries(std::string& reason) {
    sqlite3* db = db_.get();
    auto fail = [&](int code, const std::string& context) {
        reason = context + ": " + Describe(db, code);
        return IsDamage(code) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &raw, nullptr);
    StatementPtr query(raw);
    if (rc != SQLITE_OK) {
        return fail(rc, "reading the entries");
    }
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
        std::string key = ColumnBytes(query.get(), 0);
        int64_t kind = sqlite3_column_int64(query.get(), 1);
        int type = sqlite3_column_type(query.get(), 2);
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            int64_t value = sqlite3_column_int64(query.get(), 2);
            if (value >= std::numeric_limits<int32_t>::min() &&
                value <= std::numeric_limits<int32_t>::max()) {
                values_.emplace_hint(values_.end(), std::move(key), static_cast<int32_t>(value));
                continue;
            }
        } else if (kind == kKindFloat && type == SQLITE_FLOAT) {
            values_.emplace_hint(values_.end(), std::move(key),
                                 static_cast<float>(sqlite3_column_double(query.get(), 2)));
            continue;
        } else if (kind == kKindFloat && type == SQLITE_NULL) {
            // SQLite keeps NaN as NULL.
            values_.emplace_hint(values_.end(), std::move(key),
                                 std::numeric_limits<float>::quiet_NaN());
            continue;
        } else if (kind == kKindString && type == SQLITE_TEXT) {
            values_.emplace_hint(values_.end(), std::move(key), ColumnBytes(query.get(), 2));
            continue;
        }
        // Left on disk untouched, so a hand-edited or newer entry is not lost by reading it.
        spdlog::warn("Preference store {}: ignoring entry {} of kind {} with an unexpected value",
                     path_.string(), Quoted(key), kind);
    }
    if (rc != SQLITE_DONE) {
        return fail(rc, "reading the entries");
    }
    return OpenOutcome::Opened;
}

int32_t SqlitePrefStore::GetInt(const std::string& key, int32_t fallback) const {
    return ReadPref<int32_t>(values_, key, fallback);
}

float SqlitePrefStore::GetFloat(const std::string& key, float fallback) const {
    return ReadPref<float>(values_, key, fallback);
}

std::string SqlitePrefStore::GetString(const std::string& key, const std::string& fallback) const {
    return ReadPref<std::string>(values_, key, fallback);
}

void SqlitePrefStore::SetInt(const std::string& key, int32_t value) {
    Put(key, value);
}

void SqlitePrefStore::SetFloat(const std::string& key, float value) {
    Put(key, value);
}

void SqlitePrefStore::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

void SqlitePrefStore::Put(const std::string& key, PrefValue value) {
    auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        if (SameValue(it->second, value)) {
            return;
        }
        it->second = std::move(value);
    } else {
        values_.emplace_hint(it, key, std::move(value));
    }
    changedKeys_.insert(key);
}

bool SqlitePrefStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void SqlitePrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) {
        changedKeys_.insert(key);
    }
}

void SqlitePrefStore::DeleteAll() {
    values_.clear();
    changedKeys_.clear();
    deleteAllPending_ = true;
}

std::map<std::string, PrefValue> SqlitePrefStore::Entries() const {
    return values_;
}

void SqlitePrefStore::StartCheckpointer() {
    sqlite3* db = db_.get();
    sqlite3_wal_hook(db, &SqlitePrefStore::OnLogWritten, this);
    checkpointer_ = Checkpointer::Start(path_);
    if (!checkpointer_) {
        // Still small, at the price of the checkpoint's fsyncs on the frame loop.
        sqlite3_wal_autocheckpoint(db, kCheckpointPages);
    }
}

int SqlitePrefStore::OnLogWritten(void* self, sqlite3*, const char*, int pages) {
    auto* store = static_cast<SqlitePrefStore*>(self);
    store->logPages_ = pages;
    if (pages >= kCheckpointPages && store->checkpointer_) {
        store->checkpointer_->Request();
    }
    return SQLITE_OK;
}

int64_t SqlitePrefStore::CheckpointCount() const {
    return checkpointer_ ? checkpointer_->Runs() : 0;
}

void SqlitePrefStore::RefuseWrites(SaveFailure failure, std::string text) {
    refusal_ = failure == SaveFailure::None ? SaveFailure::Other : failure;
    refusalText_ = std::move(text);
}

bool SqlitePrefStore::Refuse() {
    if (!Dirty()) {
        return true;
    }
    failure_ = refusal_;
    failureText_ = "the progress is not saved: " + refusalText_;
    // Every frame that changes anything comes here; once in the log is enough.
    if (!refusalLogged_) {
        refusalLogged_ = true;
        spdlog::warn("{}", failureText_);
    }
    return false;
}

bool SqlitePrefStore::Commit() {
    if (readOnly_) {
        return Refuse();
    }
    sqlite3_busy_timeout(db_.get(), kLockWaitMs);
    return CommitNow();
}

bool SqlitePrefStore::CommitWithoutWaiting() {
    if (readOnly_) {
        return Refuse();
    }
    if (!Dirty()) {
        return true;
    }
    if (checkpointer_ && checkpointer_->Busy()) {
        return true;
    }
    sqlite3_busy_timeout(db_.get(), 0);
    return CommitNow();
}

bool SqlitePrefStore::CommitNow() {
    if (!Dirty()) {
        return true;
    }
    sqlite3* db = db_.get();
    int rc = StepAndReset(begin_.get());
    if (rc == SQLITE_OK && deleteAllPending_) {
        rc = StepAndReset(deleteEvery_.get());
    }
    for (auto key = changedKeys_.begin(); rc == SQLITE_OK && key != changedKeys_.end(); ++key) {
        auto entry = values_.find(*key);
        if (entry == values_.end()) {
            sqlite3_stmt* statement = deleteOne_.get();
            rc = BindText(statement, 1, *key);
            if (rc == SQLITE_OK) {
                rc = StepAndReset(statement);
            }
            continue;
        }
        sqlite3_stmt* statement = upsert_.get();
        const PrefValue& value = entry->second;
        rc = BindText(statement, 1, *key);
        if (rc == SQLITE_OK) {
            rc = sqlite3_bind_int(statement, 2, static_cast<int>(value.index()));
        }
        if (rc == SQLITE_OK) {
            if (const int32_t* i = std::get_if<int32_t>(&value)) {
                rc = sqlite3_bind_int(statement, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                rc = std::isnan(*f) ? sqlite3_bind_null(statement, 3)
                                    : sqlite3_bind_double(statement, 3, static_cast<double>(*f));
            } else {
                rc = BindText(statement, 3, std::get<std::string>(value));
            }
        }
        if (rc == SQLITE_OK) {
            rc = StepAndReset(statement);
        }
    }
    if (rc == SQLITE_OK) {
        rc = StepAndReset(commit_.get());
    }
    if (rc != SQLITE_OK) {
        std::string reason = Describe(db, rc);
        const SaveFailure failure = Classify(rc, sqlite3_system_errno(db));
        if (sqlite3_get_autocommit(db) == 0) {
            StepAndReset(rollback_.get());
        }
        failure_ = failure;
        failureText_ = "could not save preferences to " + path_.string() + ": " + reason;
        spdlog::error(
            "Could not save preferences to {}: {}; {} changes are kept for the next attempt",
            path_.string(), reason, changedKeys_.size() + (deleteAllPending_ ? 1 : 0));
        return false;
    }
    failure_ = SaveFailure::None;
    failureText_.clear();
    changedKeys_.clear();
    deleteAllPending_ = false;
    ++commits_;
    return true;
}

bool SqlitePrefStore::CheckIntegrity() const {
    if (!db_) {
        spdlog::error("Integrity check of {} could not run: the store keeps no open file",
                      path_.string());
        return false;
    }
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA integrity_check", -1, &raw, nullptr);
    StatementPtr query(raw);
    if (rc != SQLITE_OK) {
        spdlog::error("Integrity check of {} could not run: {}", path_.string(),
                      Describe(db_.get(), rc));
        return false;
    }
    std::vector<std::string> problems;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
        std::string line = ColumnBytes(query.get(), 0);
        if (line != "ok") {
            problems.push_back(std::move(line));
        }
    }
    if (rc != SQLITE_DONE) {
        spdlog::error("Integrity check of {} failed: {}", path_.string(), Describe(db_.get(), rc));
        return false;
    }
    for (const std::string& problem : problems) {
        spdlog::error("Integrity check of {}: {}", path_.string(), problem);
    }
    return problems.empty();
}

}  // namespace quillow
