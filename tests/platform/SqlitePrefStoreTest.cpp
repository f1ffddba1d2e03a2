/*
 * Checks SqlitePrefStore against real files in a temporary folder made for the running test.
 * Setters and deletes change the store's memory at once, and Commit() carries them to disk, so the
 * tests commonly change values, commit, destroy the store and open the same path again to see what
 * was kept. Missing permissions, a file size limit and a writer killed at a random moment are
 * staged in forked children, which keeps those conditions out of the test runner. The parent has
 * no store open when it forks, and a store must be destroyed before its path is opened as if by a
 * later run.
 */
#include "platform/SqlitePrefStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quillow {
namespace {

namespace fs = std::filesystem;

// An absent file gives nullopt and an empty one gives "", so a before-and-after comparison also
// notices a file appearing or vanishing.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// path's += joins text without a separator: "prefs.db" becomes "prefs.db-wal", where / would give
// "prefs.db/-wal".
fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// Floats compare by bits so -0.0 and 0.0 differ; any NaN matches any NaN.
bool SameValue(const PrefValue& a, const PrefValue& b) {
    // Comparing the held kinds first makes int 3 differ from 3.0f, and guarantees that
    // std::get<float>(b) below cannot throw.
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        if (std::isnan(*fa) || std::isnan(fb)) {
            return std::isnan(*fa) && std::isnan(fb);
        }
        // 0.0f is 0x00000000 and -0.0f is 0x80000000, though == calls them equal.
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(fb);
    }
    return a == b;
}

// Runs `body` in a forked child that never returns into the test runner; gives its exit code,
// or -1 when it did not exit normally.
int RunInChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        // This code is what the parent sees if `body` throws; the exception stops here instead of
        // unwinding into the child's copy of the test runner.
        int code = 100;
        try {
            code = body();
        } catch (...) {
        }
        // _exit skips exit handlers and the flushing of stdio buffers, so output buffered by the
        // parent before the fork is not printed a second time.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Open() as a user without write access: root drops to "nobody" in a child first, since root
// writes anywhere. Gives the error text, or "<opened>" when the store opened.
std::string OpenErrorWithoutPrivileges(const fs::path& path) {
    // An exit status carries only eight bits, so the error text travels back through a pipe.
    int fds[2];
    if (pipe(fds) != 0) {
        return "<pipe failed>";
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string message;
        // The group has to go first: once the user is no longer root, setgid would be refused. A
        // run that is not root skips both calls and opens the store as it is.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            message = "<could not drop privileges>";
        } else {
            SqlitePrefStore::OpenResult result = SqlitePrefStore::Open(path);
            message = result.store ? "<opened>" : result.error;
        }
        ssize_t written = write(fds[1], message.data(), message.size());
        _exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    // The parent must give up its own write end, or read() below would never report end of file
    // and the loop would hang.
    close(fds[1]);
    std::string message;
    char buffer[512];
    ssize_t n = 0;
    // Text longer than the buffer arrives in several pieces; 0 means the child has exited and its
    // end is closed.
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) {
        message.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Reaping comes after draining, because a child blocked on a full pipe would never exit while
    // the parent waited for it.
    waitpid(pid, nullptr, 0);
    return message;
}

// Gives a test its own folder and a store path inside it, and removes the folder afterwards even
// when the test took permissions away.
class SqlitePrefStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the string must be writable and holds the
        // real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "quillow-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // A folder that does not exist yet, so every test also covers creating it.
        path_ = dir_ / "data" / "prefs.db";
    }

    void TearDown() override {
        std::error_code ec;
        // A folder is visited before the iterator descends into it, so its owner regains access
        // first. Without write permission on a folder, remove_all could not delete what lies
        // inside it.
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir_, ec);
    }

    // Hands ownership to the caller. On failure it records the error text and gives null, so
    // callers check the pointer before using it.
    std::unique_ptr<SqlitePrefStore> OpenStore() {
        SqlitePrefStore::OpenResult result = SqlitePrefStore::Open(path_);
        EXPECT_EQ(result.error, "");
        return std::move(result.store);
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(SqlitePrefStoreTest, EveryKindOfValueSurvivesReopening) {
    const std::vector<std::pair<std::string, PrefValue>> cases = {
        {"int zero", int32_t{0}},
        {"int min", std::numeric_limits<int32_t>::min()},
        {"int max", std::numeric_limits<int32_t>::max()},
        {"int minus one", int32_t{-1}},
        {"float tenth", 0.1f},
        {"float whole", 3.0f},
        {"float negative zero", -0.0f},
        {"float max", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"float smallest normal", std::numeric_limits<float>::min()},
        {"float denormal", std::numeric_limits<float>::denorm_min()},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"float minus infinity", -std::numeric_limits<float>::infinity()},
        {"float nan", std::numeric_limits<float>::quiet_NaN()},
        {"float near one", std::nextafter(1.0f, 2.0f)},
        {"string empty", std::string()},
        {"string plain", std::string("1234.5678")},
        {"string non-ascii", std::string("Größe 🌱 農場 ñ")},
        {"string with nul", std::string("a\0b", 3)},
        {"string long", std::string(100000, 'x')},
        {"", std::string("empty key")},
        {"ключ 🌾", int32_t{42}},
    };
    {
        // The inner scope destroys this store before the next OpenStore(), so the values compared
        // later come from disk and not from this object's memory.
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        for (const auto& [key, value] : cases) {
            // Picks the setter from the type held in the variant; whatever is neither int32_t nor
            // float goes to SetString.
            std::visit(
                [&, &k = key](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int32_t>) {
                        store->SetInt(k, v);
                    } else if constexpr (std::is_same_v<T, float>) {
                        store->SetFloat(k, v);
                    } else {
                        store->SetString(k, v);
                    }
                },
                value);
        }
        ASSERT_TRUE(store->Commit());
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    std::map<std::string, PrefValue> entries = store->Entries();
    // Together with the per-key checks this rules out extra entries as well as missing ones.
    EXPECT_EQ(entries.size(), cases.size());
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        ASSERT_EQ(entries.count(key), 1u);
        EXPECT_TRUE(SameValue(entries.at(key), value));
    }
    // The fallbacks here differ from the stored values, so a key that was lost or read as another
    // kind cannot pass unnoticed.
    EXPECT_EQ(store->GetInt("int min", 7), std::numeric_limits<int32_t>::min());
    // Compared by bits because -0.0f == 0.0f would hold even if the sign were lost.
    EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat("float negative zero", 7.0f)),
              std::bit_cast<uint32_t>(-0.0f));
    EXPECT_EQ(store->GetString("string non-ascii", "fallback"), "Größe 🌱 農場 ñ");
    EXPECT_EQ(store->GetString("string empty", "fallback"), "");
}

TEST_F(SqlitePrefStoreTest, KindsAreKeptApartAndTheLastKindWritten) {
    auto setKind = [](PrefStore& store, int kind) {
        if (kind == 0) {
            store.SetInt("key", 5);
        } else if (kind == 1) {
            store.SetFloat("key", 2.5f);
        } else {
            store.SetString("key", "text");
        }
    };
    // Only the getter of the stored kind may give the value; the other two must give their
    // fallback. After an int is replaced by a float, GetInt gives -1 and GetFloat 2.5, with still
    // one entry under the key.
    auto expectOnly = [](const PrefStore& store, int kind) {
        EXPECT_EQ(store.GetInt("key", -1), kind == 0 ? 5 : -1);
        EXPECT_EQ(store.GetFloat("key", -1.0f), kind == 1 ? 2.5f : -1.0f);
        EXPECT_EQ(store.GetString("key", "fallback"), kind == 2 ? "text" : "fallback");
        EXPECT_TRUE(store.HasKey("key"));
        EXPECT_EQ(store.Entries().size(), 1u);
    };
    // Covers all nine ordered pairs, including a kind followed by itself, where the second write
    // changes nothing and Commit() must still succeed.
    for (int first = 0; first < 3; ++first) {
        for (int second = 0; second < 3; ++second) {
            SCOPED_TRACE("kind " + std::to_string(first) + " then " + std::to_string(second));
            {
                auto store = OpenStore();
                ASSERT_NE(store, nullptr);
                // The pairs share one file, so the key left by the previous pair is cleared first;
                // the commit below writes the clearing and the new value together.
                store->DeleteAll();
                setKind(*store, first);
                ASSERT_TRUE(store->Commit());
                setKind(*store, second);
                // Checked once from memory before the commit, and again below from a reopened
                // store.
                expectOnly(*store, second);
                ASSERT_TRUE(store->Commit());
            }
            auto reopened = OpenStore();
            ASSERT_NE(reopened, nullptr);
            expectOnly(*reopened, second);
        }
    }
}

TEST_F(SqlitePrefStoreTest, AFrameOfManyWritesCostsOneCommitAndTouchesNoFileBeforeIt) {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("seed", 1);
    ASSERT_TRUE(store->Commit());
    ASSERT_EQ(store->CommitCount(), 1);
    const fs::path wal = WithSuffix(path_, "-wal");
    // Snapshots of the database and its log after the first commit; if either file is absent, it
    // must stay absent until the next commit.
    std::optional<std::string> dbBefore = ReadFile(path_);
    std::optional<std::string> walBefore = ReadFile(wal);

    // A thousand writes over ten keys, of which only the last value of each key matters: key 9
    // ends as 99 * 10 + 9, "999".
    for (int write = 0; write < 100; ++write) {
        for (int key = 0; key < 10; ++key) {
            store->SetString(std::to_string(key) + "coins", std::to_string(write * 10 + key));
        }
    }
    store->DeleteKey("seed");
    EXPECT_TRUE(store->Dirty());
    EXPECT_EQ(store->CommitCount(), 1);
    EXPECT_EQ(ReadFile(path_), dbBefore);
    EXPECT_EQ(ReadFile(wal), walBefore);

    ASSERT_TRUE(store->Commit());
    EXPECT_EQ(store->CommitCount(), 2);
    EXPECT_FALSE(store->Dirty());
    // The commit shows up in the log, so the main database file is not where to look for the
    // change.
    EXPECT_NE(ReadFile(wal), walBefore);

    // Nothing changed: neither an empty commit nor rewriting the same values counts.
    ASSERT_TRUE(store->Commit());
    // "9coins" already holds "999" from the last round of the loop above, so this write leaves the
    // store clean.
    store->SetString("9coins", "999");
    EXPECT_FALSE(store->Dirty());
    ASSERT_TRUE(store->Commit());
    EXPECT_EQ(store->CommitCount(), 2);
    // Same number, different bits: a real change.
    store->SetFloat("zero", 0.0f);
    ASSERT_TRUE(store->Commit());
    store->SetFloat("zero", -0.0f);
    EXPECT_TRUE(store->Dirty());
}

TEST_F(SqlitePrefStoreTest, ReopeningGivesWhatWasCommittedAndNothingElse) {
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        store->SetInt("kept", 1);
        store->SetInt("deleted", 2);
        store->SetString("changed", "old");
        ASSERT_TRUE(store->Commit());
        store->DeleteKey("deleted");
        ASSERT_TRUE(store->Commit());

        // None of these three changes is committed, and destroying the store must not commit them
        // either.
        store->SetString("changed", "new");
        store->SetInt("added", 3);
        store->DeleteKey("kept");
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    // "deleted" went with the second commit and "added" was never committed, while "changed" and
    // "kept" still have their committed values.
    std::map<std::string, PrefValue> expected = {{"changed", std::string("old")},
                                                 {"kept", int32_t{1}}};
    EXPECT_EQ(store->Entries(), expected);
    EXPECT_FALSE(store->Dirty());
    // The count belongs to the open store and is not kept in the file, so it starts again at 0.
    EXPECT_EQ(store->CommitCount(), 0);
}

TEST_F(SqlitePrefStoreTest, DeleteAllIsCommittedTogetherWithWritesAfterIt) {
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        store->SetInt("0coins", 10);
        store->SetString("1coins", "20");
        store->SetFloat("volume", 0.5f);
        ASSERT_TRUE(store->Commit());
        // The clearing and the two writes after it form one commit, making the count 2. "1coins"
        // and "volume" disappear, and "0coins" is 11 because it was written after the clearing.
        store->DeleteAll();
        store->SetInt("0coins", 11);
        store->SetInt("fresh", 1);
        EXPECT_TRUE(store->Dirty());
        ASSERT_TRUE(store->Commit());
        EXPECT_EQ(store->CommitCount(), 2);
    }
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        std::map<std::string, PrefValue> expected = {{"0coins", int32_t{11}},
                                                     {"fresh", int32_t{1}}};
        EXPECT_EQ(store->Entries(), expected);
        // An uncommitted DeleteAll loses nothing.
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("fresh"));
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Entries().size(), 2u);
    store->DeleteAll();
    ASSERT_TRUE(store->Commit());
    // Destroys the old store first; assigning directly would open the file a second time while the
    // first store still had it open.
    store.reset();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Entries().empty());
}

TEST_F(SqlitePrefStoreTest, DamagedFileIsMovedAsideWithItsSiblingsAndAFreshStoreStarts) {
    // One way to ruin a store: `apply` gets the store path, whose folder exists and is empty at
    // that moment.
    struct Damage {
        const char* name;
        std::function<void(const fs::path&)> apply;
    };
    const std::vector<Damage> damages = {
        {"not a database",
         [](const fs::path& path) {
             std::string garbage;
             // The fixed seed produces the same garbage in each run.
             std::mt19937 rng(7);
             for (int i = 0; i < 10000; ++i) {
                 garbage.push_back(static_cast<char>(rng()));
             }
             WriteFile(path, garbage);
             // A log beside the garbage lets the test see that the log is moved along with the
             // database.
             WriteFile(WithSuffix(path, "-wal"), "stale log bytes");
         }},
        {"overwritten page",
         [](const fs::path& path) {
             {
                 SqlitePrefStore::OpenResult result = SqlitePrefStore::Open(path);
                 ASSERT_NE(result.store, nullptr);
                 // About 100,000 bytes of values, enough for the file to reach well beyond the
                 // part overwritten below.
                 for (int i = 0; i < 500; ++i) {
                     result.store->SetString("key" + std::to_string(i), std::string(200, 'v'));
                 }
                 ASSERT_TRUE(result.store->Commit());
             }
             // The store is closed by now, so its content is in the main file. Opening for both
             // reading and writing keeps the rest of the file; writing alone would truncate it.
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             // Overwrites bytes 16384 to 20479 and leaves the header at the start intact, so the
             // file still begins like a database and the damage lies deeper in.
             file.seekp(4096 * 4);
             file << std::string(4096, 'U');
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        fs::remove_all(path_.parent_path());
        fs::create_directories(path_.parent_path());
        damage.apply(path_);
        // Taken before the store is opened, to prove below that the backup holds the damaged bytes
        // unchanged.
        std::optional<std::string> original = ReadFile(path_);
        std::optional<std::string> originalWal = ReadFile(WithSuffix(path_, "-wal"));
        ASSERT_TRUE(original.has_value());

        {
            auto store = OpenStore();
            ASSERT_NE(store, nullptr);
            const fs::path backup = store->RecoveredFrom();
            EXPECT_EQ(backup.parent_path(), path_.parent_path());
            // rfind with position 0 matches only at the start, so this is a prefix test; the rest
            // of the name is left open.
            EXPECT_EQ(backup.filename().string().rfind("prefs.db.corrupt-", 0), 0u)
                << backup.string();
            EXPECT_EQ(ReadFile(backup), original);
            // Opening may leave an empty log beside the backup; an empty log holds nothing.
            EXPECT_EQ(ReadFile(WithSuffix(backup, "-wal")).value_or(""), originalWal.value_or(""));
            EXPECT_TRUE(store->Entries().empty());
            store->SetInt("after", 1);
            ASSERT_TRUE(store->Commit());
        }
        // The replacement must be a healthy store: the second open recovers nothing and finds the
        // value committed after the first recovery.
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->RecoveredFrom().empty());
        EXPECT_EQ(store->GetInt("after"), 1);
    }
}

TEST_F(SqlitePrefStoreTest, UnusableFolderOrFileGivesAnErrorNamingIt) {
    // mkdtemp makes a folder only its owner can enter. The execute bits let the unprivileged child
    // pass through, so a failure comes from the case being tested and not from this folder.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    // Nobody may write here, not even the owner, so the case also works when the tests do not run
    // as root.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_exec);
    const fs::path plainFile = dir_ / "plain-file";
    WriteFile(plainFile, "not a folder");
    const fs::path open = dir_ / "open";
    fs::create_directory(open);
    // Anyone may create files here, which leaves the store file's own mode as the only obstacle in
    // the read-only case.
    fs::permissions(open, fs::perms::all);
    const fs::path readOnlyStore = open / "prefs.db";
    {
        SqlitePrefStore::OpenResult result = SqlitePrefStore::Open(readOnlyStore);
        ASSERT_NE(result.store, nullptr);
        result.store->SetInt("coins", 5);
        ASSERT_TRUE(result.store->Commit());
    }
    fs::permissions(readOnlyStore,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::optional<std::string> readOnlyBytes = ReadFile(readOnlyStore);

    // `store` is the path to open and `named` the path the error must contain: for
    // "locked/sub/prefs.db" that is "locked/sub", the folder that could not be created.
    struct Case {
        const char* name;
        fs::path store;
        fs::path named;
    };
    const std::vector<Case> cases = {
        {"folder not writable", locked / "prefs.db", locked},
        {"folder cannot be created", locked / "sub" / "prefs.db", locked / "sub"},
        {"parent is a file", plainFile / "prefs.db", plainFile},
        {"store file read-only", readOnlyStore, readOnlyStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = OpenErrorWithoutPrivileges(c.store);
        EXPECT_NE(error, "<opened>");
        // This also catches a child that failed before opening, since "<pipe failed>" and "<could
        // not drop privileges>" contain no path.
        EXPECT_NE(error.find(c.named.string()), std::string::npos) << error;
    }
    // The refused store is left exactly as it was.
    EXPECT_EQ(ReadFile(readOnlyStore), readOnlyBytes);
    // The store file must be the only entry: no log, backup or other new file may be left beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(open), fs::directory_iterator()), 1);
}

TEST_F(SqlitePrefStoreTest, FailedCommitKeepsTheChangesForTheNextAttempt) {
    // 1,048,576 bytes, far above the 65,536-byte limit set below, so the commit cannot fit.
    const std::string big(1 << 20, 'b');
    // The file size limit stands in for a full disk; it is set in a child so nothing else in
    // the test run is affected.
    int code = RunInChild([&] {
        SqlitePrefStore::OpenResult result = SqlitePrefStore::Open(path_);
        if (!result.store) {
            return 1;
        }
        SqlitePrefStore& store = *result.store;
        store.SetInt("small", 1);
        if (!store.Commit()) {
            return 2;
        }
        // Going over the limit raises SIGXFSZ, which ends the process by default; with it ignored,
        // the write fails with an error that the store can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without privileges.
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        store.SetString("big", big);
        store.DeleteKey("small");
        if (store.Commit()) {
            return 3;
        }
        // A failed commit leaves memory as the caller set it, still dirty, and the count stays at
        // 1 from the small commit.
        if (!store.Dirty() || store.CommitCount() != 1 || store.GetString("big") != big ||
            store.HasKey("small")) {
            return 4;
        }
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        // Nothing is set again before this retry, so it succeeds only if the store kept both the
        // write and the delete pending.
        if (!store.Commit() || store.Dirty() || store.CommitCount() != 2) {
            return 5;
        }
        return 0;
    });
    ASSERT_EQ(code, 0);
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetString("big"), big);
    EXPECT_FALSE(store->HasKey("small"));
}

const char* const kFrameKeys[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};

// Writes frames until killed: frame k sets "k0".."k9" and "frame" to k, then commits.
[[noreturn]] void WriteFramesForever(const fs::path& path) {
    SqlitePrefStore::OpenResult result = SqlitePrefStore::Open(path);
    if (!result.store) {
        _exit(1);
    }
    SqlitePrefStore& store = *result.store;
    // Resumes after the last committed frame, so the numbers keep growing across rounds: a store
    // holding frame 40 continues with 41.
    for (int32_t frame = store.GetInt("frame") + 1;; ++frame) {
        for (const char* key : kFrameKeys) {
            store.SetInt(key, frame);
        }
        store.SetInt("frame", frame);
        // An exit of its own makes the parent's check for death by SIGKILL fail, so a failed
        // commit is not mistaken for an interruption.
        if (!store.Commit()) {
            _exit(2);
        }
    }
}

TEST_F(SqlitePrefStoreTest, KilledWriterAlwaysLeavesOneWholeCommittedFrame) {
    // A new seed in each run varies where the kills land; the trace prints it with any failure.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> lifetimeUs(500, 20000);
    int32_t lastFrame = -1;
    // At least 20 rounds, and more until the writer has got past its first hundred frames: on a
    // slow or busy machine a round commits fewer frames before it is killed.
    for (int round = 0; round < 20 || (lastFrame <= 100 && round < 1000); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // No store is open here: an SQLite connection must not be carried across fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Does not return, so the child never goes on into the parent's part of the loop.
            WriteFramesForever(path_);
        }
        usleep(static_cast<useconds_t>(lifetimeUs(rng)));
        // SIGKILL cannot be caught, so the writer gets no chance to finish a commit or close the
        // store.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended by itself with status " << status;

        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        // An interrupted commit must be handled as normal and must not be taken for damage that
        // moves the file aside.
        EXPECT_TRUE(store->RecoveredFrom().empty());
        EXPECT_TRUE(store->CheckIntegrity());
        // If the writer died before its first commit, this and all ten keys give -1 and still
        // agree; a mix of numbers would mean that part of a frame was kept.
        int32_t frame = store->GetInt("frame", -1);
        for (const char* key : kFrameKeys) {
            EXPECT_EQ(store->GetInt(key, -1), frame) << key;
        }
        // A committed frame is never lost, only the one in flight.
        EXPECT_GE(frame, lastFrame);
        lastFrame = frame;
    }
    // The writer must really have been interrupted while committing, not only while starting.
    EXPECT_GT(lastFrame, 100);
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

// Every file in `folder` with its bytes, for checks that nothing was touched.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    // Keyed by name and therefore sorted, so two snapshots compare equal whatever order the folder
    // is listed in.
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        files[entry.path().filename().string()] = ReadFile(entry.path()).value_or("<unreadable>");
    }
    return files;
}

TEST_F(SqlitePrefStoreTest, AReadOnlyStoreReadsTheLatestCommitsAndWritesNothing) {
    auto writer = OpenStore();
    ASSERT_NE(writer, nullptr);
    writer->SetInt("0Lvl", 7);
    writer->SetString("0Coins", "5555");
    writer->SetFloat("BoostTime", 2.5f);
    ASSERT_TRUE(writer->Commit());
    // The writer still plays, so its commits are in the log, not yet in the file.
    ASSERT_TRUE(fs::exists(path_.string() + "-wal"));
    const std::string file = *ReadFile(path_);
    const std::string log = *ReadFile(path_.string() + "-wal");
    {
        auto opened = SqlitePrefStore::OpenReadOnly(path_);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        // The writer is still open here, so the reader has to take the commits in the log into
        // account, not just the database file.
        EXPECT_EQ(opened.store->Entries(), writer->Entries());
        EXPECT_TRUE(opened.store->ReadOnly());
        // The write is accepted in memory, but both forms of commit must refuse to save it.
        opened.store->SetInt("0Lvl", 99);
        EXPECT_FALSE(opened.store->CommitWithoutWaiting());
        EXPECT_EQ(opened.store->LastFailure(), SaveFailure::ReadOnly);
        // Replaces the reason for refusing: the next failure reports Locked and includes this
        // text, where the one before reported ReadOnly.
        opened.store->RefuseWrites(SaveFailure::Locked, "another game writes it");
        EXPECT_FALSE(opened.store->Commit());
        EXPECT_EQ(opened.store->LastFailure(), SaveFailure::Locked);
        EXPECT_NE(opened.store->LastFailureText().find("another game writes it"),
                  std::string::npos);
        EXPECT_EQ(opened.store->GetInt("0Lvl"), 99) << "it plays on in memory";
    }
    EXPECT_EQ(ReadFile(path_), file);
    EXPECT_EQ(ReadFile(path_.string() + "-wal"), log);
    // With its last user gone the log is folded into the database, which is why exactly one file
    // is expected below.
    writer.reset();

    // A store closed cleanly is read as it stands: not one file appears, changes or goes.
    const auto before = FilesIn(path_.parent_path());
    ASSERT_EQ(before.size(), 1u);
    {
        auto opened = SqlitePrefStore::OpenReadOnly(path_);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        EXPECT_EQ(opened.store->GetString("0Coins"), "5555");
        // Checked while the store is open and again after it closes, because helper files could
        // appear at one moment and be gone by the other.
        EXPECT_EQ(FilesIn(path_.parent_path()), before);
    }
    EXPECT_EQ(FilesIn(path_.parent_path()), before);

    // Nothing there, or a file that was made and never written, is an empty store.
    auto none = SqlitePrefStore::OpenReadOnly(dir_ / "none" / "prefs.db");
    ASSERT_NE(none.store, nullptr) << none.error;
    EXPECT_TRUE(none.store->Entries().empty());
    // Unlike Open(), reading must not create the missing folder.
    EXPECT_FALSE(fs::exists(dir_ / "none"));
    // The temporary stream creates a file of zero bytes.
    std::ofstream(dir_ / "empty.db").flush();
    auto empty = SqlitePrefStore::OpenReadOnly(dir_ / "empty.db");
    ASSERT_NE(empty.store, nullptr) << empty.error;
    EXPECT_TRUE(empty.store->Entries().empty());
}

}  // namespace
}  // namespace quillow
