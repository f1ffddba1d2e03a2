// What the window tells the player when the game cannot start, when a damaged save was moved
// aside, and when the progress cannot be saved at quit.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/DesktopTestSupport.h"
#include "helpers/ScratchDisk.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/SaveLock.h"
#include "platform/Scene.h"
#include "platform/SqlitePrefStore.h"
#include "platform/desktop/DesktopGame.h"
#include "platform/desktop/DesktopHost.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;
using testing::AssetsDir;
using testing::ScratchDisk;
using testing::TempDir;

// Returns the file's exact bytes, so two reads can be compared for any change at all. A file that
// cannot be opened gives an empty string.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a value only when the quit is delivered. The quit then has something to save, and
// QuitSeen in a reopened store tells whether that last write reached the disk.
struct Saver : Behaviour<Saver> {
    void OnApplicationQuit() override { platform().prefs->SetInt("QuitSeen", 1); }
};

// Each test gets its own data folder, and message boxes land in `shown` instead of on the screen.
// The options hold a callback that captures the fixture, so a host must not outlive its test.
class DesktopFaultTest : public ::testing::Test {
  protected:
    DesktopGameOptions Options() {
        DesktopGameOptions options;
        options.dataDir = data.path();
        options.assetsDir = AssetsDir();
        options.seed = 3;
        options.showMessage = [this](const std::string& message) { shown.push_back(message); };
        return options;
    }
    std::unique_ptr<DesktopHost> Open() { return Open(Options()); }
    // Opens a host on the given options and runs one frame of a scene that holds a Saver. A failed
    // open is reported with EXPECT, since ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<DesktopHost> Open(const DesktopGameOptions& options) {
        auto host = std::make_unique<DesktopHost>(options);
        auto error = host->Open();
        EXPECT_FALSE(error.has_value()) << *error;
        host->engine().RegisterScene(
            "S", [](Scene& s) { s.CreateObject("Saver")->AddComponent<Saver>(); });
        host->engine().LoadScene("S");
        host->Step(1.0f / 60.0f);
        return host;
    }
    // Runs one GUI pass and returns the texts of the labels it leaves, so notices are compared as
    // strings and nothing has to be drawn.
    static std::vector<std::string> Labels(DesktopHost& host) {
        host.engine().gui().RunPass(540, 960);
        std::vector<std::string> texts;
        for (const GuiLabel& label : host.engine().gui().labels()) {
            texts.push_back(label.text);
        }
        return texts;
    }

    TempDir data;
    std::vector<std::string> shown;
};

TEST_F(DesktopFaultTest, AFailedStartIsShownInAMessageBoxAsWellAsOnStandardError) {
    DesktopGameOptions options = Options();
    // /proc belongs to the kernel, so no folder can be made there, not even by root.
    options.dataDir = "/proc/quillow-cannot-be-here";
    bool setUp = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunDesktopGame(options, [&](Engine&) { setUp = true; }), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(setUp);
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(shown[0].rfind("The game cannot start: ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("/proc/quillow-cannot-be-here"), std::string::npos) << shown[0];
    EXPECT_NE(err.find(shown[0]), std::string::npos) << err;
}

TEST_F(DesktopFaultTest, ADamagedSaveMovedAsideIsToldOnceWithWhereItWent) {
    // 8192 bytes of 'Z' lack the header every SQLite database starts with, so the store cannot be
    // read. The temporary stream closes at the end of this statement, before the host opens the
    // file.
    std::ofstream(data.path() / "prefs.db", std::ios::binary) << std::string(8192, '\x5a');
    std::string told;
    {
        auto host = Open();
        const std::vector<std::string> labels = Labels(*host);
        ASSERT_EQ(labels.size(), 1u);
        told = labels[0];
        fs::path backup;
        // The backup's name goes on after this prefix, so the folder is searched for it instead of
        // testing one fixed path.
        for (const auto& entry : fs::directory_iterator(data.path())) {
            if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) {
                backup = entry.path();
            }
        }
        ASSERT_FALSE(backup.empty());
        EXPECT_NE(told.find("moved to " + backup.string()), std::string::npos) << told;
        // It stays up long enough to read, then goes.
        for (int i = 0; i < 10 * 60; ++i) {
            host->Step(1.0f / 60.0f);
        }
        EXPECT_EQ(Labels(*host), std::vector<std::string>{told});
        // The first loop stepped 600 frames, 10 s, and this one adds 660, 11 s. The notice must
        // therefore last more than 10 s of stepped time and be gone by 21 s.
        for (int i = 0; i < 11 * 60; ++i) {
            host->Step(1.0f / 60.0f);
        }
        EXPECT_TRUE(Labels(*host).empty());
    }
    // The first host is destroyed by now, so this is a fresh start on the same folder, with the
    // damaged file already moved away.
    auto again = Open();
    EXPECT_TRUE(Labels(*again).empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopFaultTest, AQuitThatCannotSaveSaysSoAndEndsWithItsOwnStatus) {
    auto host = Open();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data.path() / "prefs.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything. The host
    // opened the store earlier, so it is the commit at quit that fails, not the start.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host->QuitStatus(), kExitSaveFailed);
    ::testing::internal::GetCapturedStderr();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Your progress can't be saved: another program is using the save", 0),
              0u)
        << shown[0];
}

TEST_F(DesktopFaultTest, AQuitThatSavesEndsWithStatusZeroAndNoMessage) {
    auto host = Open();
    EXPECT_EQ(host->QuitStatus(), 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopFaultTest, ASaveAnotherProgramHoldsIsPlayedWithoutSavingAndSaysSo) {
    const fs::path store = data.path() / "prefs.db";
    {
        // The inner block closes this store before the file is read and the host opens, so the
        // snapshot below holds the committed coins.
        auto opened = SqlitePrefStore::Open(store);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        opened.store->SetString("0Coins", "1000000");
        ASSERT_TRUE(opened.store->Commit());
    }
    const std::string before = ReadWhole(store);
    // Holds the folder's lock until the test ends, as a second running game would. The plain
    // SqlitePrefStore opened at the end does not go through this lock.
    const SaveLock::Attempt other = SaveLock::TryTake(data.path());
    ASSERT_TRUE(other.lock) << other.error;
    {
        auto host = Open();
        EXPECT_TRUE(host->savesNothing());
        EXPECT_EQ(shown, std::vector<std::string>{DesktopHost::kHeldSaveNotice});
        PrefStore& prefs = *host->platform().prefs;
        EXPECT_EQ(prefs.GetString("0Coins"), "1000000") << "it plays the save as it finds it";
        // The new value may live only in memory: the checks after the block expect the file to
        // keep 1000000 and its very bytes.
        prefs.SetString("0Coins", "12");
        for (int i = 0; i < 3; ++i) {
            host->Step(1.0f / 60.0f);
        }
        const std::vector<std::string> labels = Labels(*host);
        EXPECT_NE(std::find(labels.begin(), labels.end(), DesktopHost::kHeldSaveNotice),
                  labels.end());
        EXPECT_NE(std::find(labels.begin(), labels.end(), SaveFailureNotice(SaveFailure::Locked)),
                  labels.end());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(host->QuitStatus(), kExitSaveFailed);
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(ReadWhole(store), before);
    // A write-ahead log beside the database would be a trace in a folder that someone else holds.
    EXPECT_FALSE(fs::exists(data.path() / "prefs.db-wal"));
    auto reopened = SqlitePrefStore::Open(store);
    ASSERT_NE(reopened.store, nullptr) << reopened.error;
    EXPECT_EQ(reopened.store->GetString("0Coins"), "1000000");
    EXPECT_FALSE(reopened.store->HasKey("QuitSeen"));
}

TEST_F(DesktopFaultTest, AFolderThatIsNotThereYetIsMadeAndHeldWhileTheWindowPlays) {
    DesktopGameOptions options = Options();
    // Two levels are missing here, so opening has to make the parent folder as well.
    options.dataDir = data.path() / "new" / "farm";
    auto host = Open(options);
    EXPECT_FALSE(host->savesNothing());
    const SaveLock::Attempt other = SaveLock::TryTake(options.dataDir);
    // heldElsewhere tells a lock in use from a lock that could not be taken for some other reason,
    // such as a missing folder.
    EXPECT_FALSE(other.lock);
    EXPECT_TRUE(other.heldElsewhere) << other.error;
    EXPECT_EQ(host->QuitStatus(), 0);
    EXPECT_TRUE(shown.empty());
}

// Root writes through any permission bits, so the folder is made read-only by its mount.
TEST_F(DesktopFaultTest, AReadOnlyFolderIsAStartErrorThatNamesTheReason) {
    ScratchDisk disk;
    QUILLOW_NEED_SCRATCH_DISK(disk);
    ASSERT_TRUE(disk.SetReadOnly(true));
    DesktopGameOptions options = Options();
    options.dataDir = disk.path();
    DesktopHost host(options);
    const auto error = host.Open();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(
        error->find("cannot make the lock file " + (disk.path() / SaveLock::kFileName).string() +
                    ": the folder is on a read-only disk"),
        std::string::npos)
        << *error;
    // Made writable again before the disk object goes out of scope. The host was declared after
    // the disk, so it is destroyed first.
    ASSERT_TRUE(disk.SetReadOnly(false));
}

}  // namespace
}  // namespace quillow
