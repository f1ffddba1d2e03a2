// Disk faults under the saved game: a small or full disk, a read-only folder, a store locked by
// another program, special files where the store's own files belong.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "helpers/ScratchDisk.h"
#include "helpers/ScratchFolder.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/SqlitePrefStore.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDisk;

// Appends the suffix to the file name itself, so "prefs.db" with "-wal" gives "prefs.db-wal" in
// the same folder; the / operator would have made a child path instead.
fs::path Sibling(const fs::path& path, const char* suffix) {
    fs::path sibling = path;
    sibling += suffix;
    return sibling;
}

// A file that isn't there counts as empty: the error code overload doesn't throw, so the log can
// be measured at moments when it doesn't exist.
uintmax_t SizeOrZero(const fs::path& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// The keys a played frame changes, with values that differ every frame.
void WriteFrame(PrefStore& store, int frame) {
    store.SetString("0Coins", std::to_string(frame * 1.25));
    store.SetString("0Exp", std::to_string(frame * 3));
    // Integer division, so this key keeps its value for a hundred frames (100 to 199 all write 1),
    // while the other keys get a new value on each call.
    store.SetInt("0Lvl", frame / 100);
    store.SetFloat("BoostTime", static_cast<float>(frame) * 0.5f);
    store.SetString("QuitTime", std::to_string(638000000000000000LL + frame));
    // The tests read this key back after reopening and compare it with their own frame counter,
    // which shows whether the newest frame reached the disk.
    store.SetInt("frame", frame);
}

// A second connection of another program holding the write lock while it lives.
class OtherProgramLock {
  public:
    // The file must already exist, because the open flags don't include creation. If opening or
    // locking fails, locked() stays false, so a test has to check it before relying on the lock.
    explicit OtherProgramLock(const fs::path& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first
        // write and leave the store free until then.
        locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherProgramLock() { Release(); }
    // A copy would share the connection, and both destructors would close it.
    OtherProgramLock(const OtherProgramLock&) = delete;
    OtherProgramLock& operator=(const OtherProgramLock&) = delete;
    bool locked() const { return locked_; }
    // Can be called early and again by the destructor: the pointer is cleared after closing, so
    // the second call does nothing. No data was written, so the rollback just gives the lock back.
    void Release() {
        if (db_ != nullptr) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }

  private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

class StoreFaultTest : public ::testing::Test {
  protected:
    ScratchFolder scratch_;
    // Built from scratch_, so it must stay declared after it; members are initialised in
    // declaration order.
    const fs::path dir_ = scratch_.path;
};

// Runs a GUI pass before reading the labels, so the answer follows the engine's present state. It
// returns the text of all labels, not just save notices, so an empty result means that no label
// was drawn.
std::vector<std::string> NoticesOnScreen(Engine& engine) {
    engine.gui().RunPass(540, 960);
    std::vector<std::string> texts;
    for (const GuiLabel& label : engine.gui().labels()) {
        texts.push_back(label.text);
    }
    return texts;
}

TEST_F(StoreFaultTest, TheLogStaysUnderOneMegabyteThroughThousandsOfFrameCommits) {
    auto opened = SqlitePrefStore::Open(dir_ / "prefs.db");
    ASSERT_NE(opened.store, nullptr) << opened.error;
    SqlitePrefStore& store = *opened.store;
    const fs::path log = Sibling(store.Path(), "-wal");
    uintmax_t largest = 0;
    int frame = 0;
    // Back to back, as the headless game commits; a frame may put its commit off while the log
    // is being checkpointed, so count commits, not frames.
    while (store.CommitCount() < 3000) {
        WriteFrame(store, ++frame);
        ASSERT_TRUE(store.CommitWithoutWaiting()) << store.LastFailureText();
        // Measured after each commit rather than once at the end, since a log that grew and was
        // then cut back would otherwise go unnoticed.
        largest = std::max(largest, SizeOrZero(log));
    }
    EXPECT_LT(largest, 1024u * 1024u);
    // Shows that the size limit was kept by checkpointing, not because too little was written to
    // reach it.
    EXPECT_GT(store.CheckpointCount(), 0);
    // Nothing was put off for good: the last frame reaches the disk with the next commit.
    ASSERT_TRUE(store.Commit());
    // Closes the first store before the second is opened, so the value checked below has to come
    // from the file and not from memory.
    opened.store.reset();
    auto reopened = SqlitePrefStore::Open(dir_ / "prefs.db");
    ASSERT_NE(reopened.store, nullptr);
    EXPECT_EQ(reopened.store->GetInt("frame"), frame);
}

// The run writes far more than the disk can hold at once: even at 1 KB a commit, 5000 commits come
// to about 5 MB. It can pass only if log space is used again.
TEST_F(StoreFaultTest, AOneMegabyteDiskTakesEveryCommitOfALongRun) {
    ScratchDisk disk("1m");
    QUILLOW_NEED_SCRATCH_DISK(disk);
    const fs::path path = disk.path() / "prefs.db";
    int frame = 0;
    {
        auto opened = SqlitePrefStore::Open(path);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        SqlitePrefStore& store = *opened.store;
        while (store.CommitCount() < 5000) {
            WriteFrame(store, ++frame);
            ASSERT_TRUE(store.CommitWithoutWaiting())
                << "frame " << frame << ": " << store.LastFailureText();
        }
        ASSERT_TRUE(store.Commit()) << store.LastFailureText();
    }
    // The block above has ended, so the first store is closed and this one starts from what is on
    // the disk.
    auto reopened = SqlitePrefStore::Open(path);
    ASSERT_NE(reopened.store, nullptr) << reopened.error;
    EXPECT_EQ(reopened.store->GetInt("frame"), frame);
}

// A component that changes the save every frame, as the game does while coins come in.
struct Earner : Behaviour<Earner> {
    int frames = 0;
    // Counts before storing, so the saved value equals the number of updates run so far, and the
    // store has something new to commit in each frame.
    void Update() override { platform().prefs->SetInt("frame", ++frames); }
};

TEST_F(StoreFaultTest, AFullDiskIsToldInTheWindowAndTheChangesWaitForRoom) {
    ScratchDisk disk("1m");
    QUILLOW_NEED_SCRATCH_DISK(disk);
    auto opened = SqlitePrefStore::Open(disk.path() / "prefs.db");
    ASSERT_NE(opened.store, nullptr) << opened.error;
    // Ownership moves to the host two lines down; this plain pointer stays usable for the checks
    // as long as the host lives.
    SqlitePrefStore* store = opened.store.get();
    HeadlessHost::Options options;
    options.store = std::move(opened.store);
    HeadlessHost host(std::move(options));
    host.engine().RegisterScene(
        "Farm", [](Scene& scene) { scene.CreateObject("Earner")->AddComponent<Earner>(); });
    host.engine().LoadScene("Farm");
    // One good frame first, so that the save exists and has been committed once before the disk
    // fills up.
    host.Frame();
    ASSERT_TRUE(NoticesOnScreen(host.engine()).empty());

    const fs::path filler = disk.Fill();
    // More than any slack the log file has kept from earlier commits.
    store->SetString("big", std::string(300 * 1024, 'b'));
    host.Frame();
    EXPECT_EQ(store->LastFailure(), SaveFailure::DiskFull) << store->LastFailureText();
    // The failed commit must keep its changes pending, or the later retry would have nothing to
    // write.
    EXPECT_TRUE(store->Dirty());
    EXPECT_EQ(NoticesOnScreen(host.engine()),
              std::vector<std::string>{"Your progress can't be saved: the disk is full"});

    fs::remove(filler);
    // The engine tries again 5 s after a failure.
    for (int i = 0; i < 6 * 60; ++i) {
        host.Frame();
    }
    EXPECT_EQ(store->LastFailure(), SaveFailure::None) << store->LastFailureText();
    // The first frame made one commit, so a higher count proves that the retry wrote something and
    // didn't just clear the error.
    EXPECT_GT(store->CommitCount(), 1);
    EXPECT_TRUE(NoticesOnScreen(host.engine()).empty());
    // Quitting commits what the last frames changed; after it the value in memory and the value on
    // disk must agree.
    host.engine().ApplicationQuit();
    EXPECT_FALSE(store->Dirty()) << store->LastFailureText();
    const int frames = store->GetInt("frame");
    auto reopened = SqlitePrefStore::Open(disk.path() / "prefs.db");
    ASSERT_NE(reopened.store, nullptr);
    EXPECT_EQ(reopened.store->GetInt("frame"), frames);
    // This value was set while the disk was full, so finding it whole shows that the failed commit
    // lost nothing.
    EXPECT_EQ(reopened.store->GetString("big").size(), 300u * 1024u);
}

// Root writes through any permission bits, so the folder is made read-only by its mount.
TEST_F(StoreFaultTest, AReadOnlyFolderIsAClearErrorThatLeavesTheSaveAsItWas) {
    ScratchDisk disk("4m");
    QUILLOW_NEED_SCRATCH_DISK(disk);
    const fs::path path = disk.path() / "prefs.db";
    {
        auto opened = SqlitePrefStore::Open(path);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        opened.store->SetInt("coins", 7);
        ASSERT_TRUE(opened.store->Commit());
    }
    std::ifstream before(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole file is read. The store is
    // closed by now and isn't writing to it.
    const std::string bytes((std::istreambuf_iterator<char>(before)), {});
    ASSERT_TRUE(disk.SetReadOnly(true)) << std::strerror(errno);

    auto refused = SqlitePrefStore::Open(path);
    EXPECT_EQ(refused.store, nullptr);
    // The message has to name the place, so that a player can tell which folder is at fault.
    EXPECT_NE(refused.error.find(disk.path().string()), std::string::npos) << refused.error;

    ASSERT_TRUE(disk.SetReadOnly(false));
    // The bytes are compared before the store is opened again, because a successful open may
    // itself write to the file.
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);
    auto reopened = SqlitePrefStore::Open(path);
    ASSERT_NE(reopened.store, nullptr);
    EXPECT_EQ(reopened.store->GetInt("coins"), 7);
}

TEST_F(StoreFaultTest, AStoreLockedByAnotherProgramFailsTheFrameAtOnceAndTheQuitAfterABoundedWait) {
    auto opened = SqlitePrefStore::Open(dir_ / "prefs.db");
    ASSERT_NE(opened.store, nullptr) << opened.error;
    SqlitePrefStore* store = opened.store.get();
    HeadlessHost::Options options;
    options.store = std::move(opened.store);
    HeadlessHost host(std::move(options));
    host.engine().RegisterScene(
        "Farm", [](Scene& scene) { scene.CreateObject("Earner")->AddComponent<Earner>(); });
    host.engine().LoadScene("Farm");
    host.Frame();

    // Taken after the first frame, when the store file exists and the game has no commit under
    // way.
    OtherProgramLock lock(store->Path());
    ASSERT_TRUE(lock.locked());
    host.Frame();
    EXPECT_EQ(store->LastFailure(), SaveFailure::Locked);
    EXPECT_EQ(NoticesOnScreen(host.engine()),
              std::vector<std::string>{
                  "Your progress can't be saved: another program is using the save"});
    // The lock is held by this same thread, so nothing can release it during the call. A quit that
    // waited without limit would hang the test here; it has to give up and keep the changes
    // pending.
    host.engine().ApplicationQuit();
    EXPECT_TRUE(store->Dirty());
    EXPECT_EQ(store->LastFailure(), SaveFailure::Locked);

    // A lock let go within the wait: the quit's commit goes through.
    std::thread release([&] {
        // The quit below must still be waiting after 600 ms, so its limit has to be longer than
        // that.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        lock.Release();
    });
    host.engine().ApplicationQuit();
    // Joined before the checks, so that the thread is done with the lock before the lock's
    // destructor can run.
    release.join();
    EXPECT_FALSE(store->Dirty()) << store->LastFailureText();
    EXPECT_TRUE(NoticesOnScreen(host.engine()).empty());
}

TEST_F(StoreFaultTest, SpecialFilesWhereTheStoreKeepsItsOwnAreRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        const char* file;
        bool folder;
    };
    const std::vector<Case> cases = {
        {"log is a FIFO", "prefs.db-wal", false},
        {"shared memory is a FIFO", "prefs.db-shm", false},
        {"store is a FIFO", "prefs.db", false},
        {"log is a folder", "prefs.db-wal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so files from one can't affect the count taken in
        // the next.
        const fs::path folder = dir_ / c.name;
        fs::create_directories(folder);
        const fs::path special = folder / c.file;
        if (c.folder) {
            fs::create_directory(special);
        } else {
            // Opening a FIFO for reading can block until a writer appears, so the store must look
            // at the file's type before it opens it.
            ASSERT_EQ(mkfifo(special.c_str(), 0644), 0);
        }
        auto opened = SqlitePrefStore::Open(folder / "prefs.db");
        EXPECT_EQ(opened.store, nullptr);
        EXPECT_NE(opened.error.find(special.string()), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find("not a regular file"), std::string::npos) << opened.error;
        // Nothing was moved aside or made beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        // The FIFO must still be a FIFO, not a regular file put in its place under the same name.
        EXPECT_EQ(fs::is_fifo(special), !c.folder);
    }
}

}  // namespace
}  // namespace quillow
