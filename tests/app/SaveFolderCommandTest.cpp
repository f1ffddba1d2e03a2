// Every command that plays on a data folder, or reads or replaces its save, against a folder that
// is not there yet, one another program holds, and one on a read-only disk; and an export of a
// damaged store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/RunQuillow.h"
#include "helpers/ScratchDisk.h"
#include "helpers/ScratchFolder.h"
#include "platform/SaveLock.h"
#include "platform/SqlitePrefStore.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;
using process::ProcessResult;
using process::ReadWhole;
using process::RunQuillow;
using testing::ScratchDisk;

// Every file below `folder` with its bytes.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // With an error code passed in, a folder that is missing or cannot be opened gives an empty
    // listing instead of an exception.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        // Names are relative to the folder, and a directory gets a fixed text in place of bytes,
        // so adding or removing even an empty one shows as a change.
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? ReadWhole(entry.path()) : "<not a file>";
    }
    return files;
}

// Passes when the two listings match; otherwise names the files that differ, not their bytes.
::testing::AssertionResult Unchanged(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after) {
    std::string differ;
    // This pass finds files that changed or went away, and the next one finds files that are new.
    // With a and b before, and the same a and a c after, the message reads "changed: b c (new)".
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end() || found->second != bytes) {
            differ += " " + name;
        }
    }
    for (const auto& entry : after) {
        if (before.count(entry.first) == 0) {
            differ += " " + entry.first + " (new)";
        }
    }
    if (differ.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "changed:" << differ;
}

bool Has(const std::string& text, const std::string& words) {
    return text.find(words) != std::string::npos;
}

// One command line, given the data folder and a save text to import.
struct Command {
    const char* name;
    // A function rather than a fixed list, because each test, and in one test each command, aims
    // at a different folder.
    std::function<std::vector<std::string>(const std::string& dir, const std::string& save)> args;
    std::string input;
};

// Gives each test a farm that has been played and saved by the binary, and an export of it. That
// export is the reference: an export of an untouched or moved farm must match it byte for byte.
class SaveFolderCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        farm = scratch.path / "farm";
        const auto played = RunQuillow({"script", "-", "--data-dir", farm.string()},
                                       "grant 5555\nframes 3\nsetlvl 3\nframes 1\n");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a farm
        // that was never made.
        ASSERT_EQ(played.status, 0) << played.err;
        saveFile = (scratch.path / "moved.txt").string();
        const auto exported = RunQuillow({"export", saveFile, "--data-dir", farm.string()});
        ASSERT_EQ(exported.status, 0) << exported.err;
    }

    // The commands that need to write to the data folder. Tests that also want export or simulate
    // add them to their own copy of the list.
    static std::vector<Command> Commands() {
        return {
            {"script",
             [](const std::string& dir, const std::string&) {
                 return std::vector<std::string>{"script", "-", "--data-dir", dir};
             },
             "grant 1000000\nframes 2\n"},
            {"import",
             [](const std::string& dir, const std::string& save) {
                 return std::vector<std::string>{"import", save, "--data-dir", dir};
             },
             ""},
            {"shot",
             [](const std::string& dir, const std::string&) {
                 // The picture goes beside the data folder, not into it, so it does not show up
                 // when the folder's files are compared.
                 return std::vector<std::string>{"shot", dir + "-shot.png", "--data-dir", dir};
             },
             ""},
        };
    }

    ScratchFolder scratch;
    fs::path farm;
    std::string saveFile;
};

TEST_F(SaveFolderCommandTest, AFolderThatIsNotThereYetIsMadeAndLockedBeforeThePlay) {
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        // Nothing of this path exists yet below the scratch folder, so the command has to make
        // three levels: its own name, new and farm.
        const fs::path fresh = scratch.path / command.name / "new" / "farm";
        const ProcessResult run = RunQuillow(command.args(fresh.string(), saveFile), command.input);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(Has(run.err, "another program")) << run.err;
        EXPECT_TRUE(fs::is_regular_file(fresh / SaveLock::kFileName));
        EXPECT_TRUE(fs::is_regular_file(fresh / "prefs.db"));
    }
    // The farm moved to the new machine is the one exported, and no empty save is kept beside it.
    const fs::path moved = scratch.path / "import" / "new" / "farm";
    for (const auto& entry : fs::directory_iterator(moved)) {
        // rfind with a start of 0 returns 0 just when the name begins with the prefix, so "not 0"
        // means that the file is no backup.
        EXPECT_NE(entry.path().filename().string().rfind("save-backup-", 0), 0u) << entry.path();
    }
    const auto back = RunQuillow({"export", "--data-dir", moved.string()});
    ASSERT_EQ(back.status, 0) << back.err;
    // Exporting the imported farm must give back the very bytes that were imported, which shows
    // that nothing was lost on the way in.
    EXPECT_EQ(back.out, ReadWhole(saveFile));
}

TEST_F(SaveFolderCommandTest, ASaveAnotherProgramHoldsIsRefusedAndLeftAsItWas) {
    std::vector<Command> commands = Commands();
    commands.push_back({"export",
                        [](const std::string& dir, const std::string&) {
                            return std::vector<std::string>{"export", "--data-dir", dir};
                        },
                        ""});
    commands.push_back(
        {"simulate",
         [](const std::string& dir, const std::string&) {
             return std::vector<std::string>{"simulate", "--minutes", "1", "--data-dir", dir};
         },
         ""});
    // The play in SetUp has already left a lock file in the farm, so holding the lock below adds
    // no name to the listing.
    const auto before = FilesIn(farm);
    for (const bool shared : {false, true}) {
        // A game holds the save alone; an export reading it shares it with other readers.
        const SaveLock::Attempt other = shared ? SaveLock::TryShare(farm) : SaveLock::TryTake(farm);
        ASSERT_TRUE(other.lock) << other.error;
        for (const Command& command : commands) {
            // Copied into a std::string because comparing the const char* with a literal would
            // compare addresses, not text.
            const std::string name = command.name;
            // These two can share the save with a reader, so they are refused only in the first
            // round, when the lock is held alone.
            if (shared && (name == "export" || name == "simulate")) {
                continue;
            }
            SCOPED_TRACE(name + (shared ? " beside a reader" : " beside a game"));
            const ProcessResult run =
                RunQuillow(command.args(farm.string(), saveFile), command.input);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_TRUE(Has(run.err, "another program is using the save in " + farm.string()))
                << run.err;
            // Empty output shows that the refusal came before the command printed anything of the
            // save.
            EXPECT_TRUE(run.out.empty()) << run.out;
            EXPECT_TRUE(Unchanged(before, FilesIn(farm)));
        }
    }
}

// Root writes through any permission bits, so the folder is made read-only by its mount.
TEST_F(SaveFolderCommandTest, AReadOnlyFolderNamesTheReasonAndStillExports) {
    ScratchDisk disk;
    QUILLOW_NEED_SCRATCH_DISK(disk);
    const fs::path folder = disk.path() / "farm";
    // The copy has to be made while the disk still takes writes. Without the recursive option it
    // takes the files directly in the farm and not the contents of subfolders.
    fs::copy(farm, folder);
    ASSERT_TRUE(disk.SetReadOnly(true));
    const auto before = FilesIn(folder);
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        const ProcessResult run =
            RunQuillow(command.args(folder.string(), saveFile), command.input);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(Has(run.err, "cannot make the lock file " +
                                     (folder / SaveLock::kFileName).string() +
                                     ": the folder is on a read-only disk"))
            << run.err;
        // A lock that cannot be made must not be reported as a lock that someone else holds, since
        // the player would then look for a program that is not there.
        EXPECT_FALSE(Has(run.err, "another program")) << run.err;
    }
    // Export only reads, so it has to work where the commands above fail, give the reference bytes
    // and leave no file of its own behind.
    const auto exported = RunQuillow({"export", "--data-dir", folder.string()});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, ReadWhole(saveFile));
    EXPECT_TRUE(Unchanged(before, FilesIn(folder)));
    ASSERT_TRUE(disk.SetReadOnly(false));
}

TEST_F(SaveFolderCommandTest, ADamagedStoreIsNotExportedAndNotTouched) {
    const std::string store = ReadWhole(farm / "prefs.db");
    // Two pages of 4096 bytes must be there, or the overwrite below, which reaches offset 4295,
    // could run past the end of the string.
    ASSERT_GE(store.size(), 8192u);
    std::string torn = store;
    // The second page holds the table's rows.
    for (size_t i = 4096 + 8; i < 4096 + 200; ++i) {
        torn[i] = '\xa5';
    }
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The first case has no SQLite header at all, while the second still looks like a store from
    // its first page. Both must end in the same message.
    const Case cases[] = {
        {"not a store at all", std::string(8192, 'Z'), "is damaged"},
        {"a store with torn pages", torn, "is damaged"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch.path / ("damaged" + std::to_string(++n));
        fs::create_directories(folder);
        std::ofstream(folder / "prefs.db", std::ios::binary) << c.bytes;
        const auto before = FilesIn(folder);
        const fs::path out = scratch.path / ("out" + std::to_string(n) + ".txt");
        const ProcessResult run =
            RunQuillow({"export", out.string(), "--data-dir", folder.string()});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(Has(run.err, (folder / "prefs.db").string() + " " + c.says)) << run.err;
        // The export must find the damage before it creates its output, or a player could take a
        // partial file for a good copy.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_TRUE(Unchanged(before, FilesIn(folder)));
    }
}

TEST_F(SaveFolderCommandTest, ASecondGameOnAPlayingSaveIsRefusedAndTheFirstOnesFarmIsKept) {
    // The opened store is a temporary that goes away at the end of this statement, so it is closed
    // before the first game starts.
    const int level = SqlitePrefStore::OpenReadOnly(farm / "prefs.db").store->GetInt("0Lvl");
    ASSERT_NE(level, 9);
    // RunQuillow waits for the program to end, so a game that has to stay running is forked here
    // by hand. While the write end of this pipe is open, the game sees no end of input, waits for
    // more lines and keeps hold of the save.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    // The child closes its own copy of the write end, because otherwise its input could never end.
    // If exec fails, _exit stops the child at once, so that no second copy of the test program
    // runs on.
    if (first == 0) {
        ::dup2(input[0], 0);
        ::close(input[1]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execl(QUILLOW_BINARY, QUILLOW_BINARY, "script", "-", "--data-dir", farm.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    const std::string grant = "grant 1000000\nframes 2\n";
    // These few bytes fit in the pipe's buffer, so the write does not have to wait for the game to
    // start reading.
    ASSERT_EQ(::write(input[1], grant.data(), grant.size()), static_cast<ssize_t>(grant.size()));
    // The first game holds the save once it has started; give it up to a minute on a busy machine.
    bool playing = false;
    // 6000 tries, 10 ms apart, make the minute. If a try does get the lock, the lock belongs to a
    // temporary and is given up before the sleep.
    for (int i = 0; i < 6000 && !playing; ++i) {
        playing = SaveLock::TryShare(farm).heldElsewhere;
        if (!playing) {
            ::usleep(10000);
        }
    }
    ASSERT_TRUE(playing);
    const ProcessResult second =
        RunQuillow({"script", "-", "--data-dir", farm.string()}, "setlvl 9\nframes 2\n");
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_TRUE(Has(second.err, "another program is using the save")) << second.err;
    ::close(input[1]);
    // Closing the pipe ended the first game's input, so it finishes its script and exits. The
    // store is read only after waitpid, when that game's save is complete.
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto opened = SqlitePrefStore::OpenReadOnly(farm / "prefs.db");
    ASSERT_NE(opened.store, nullptr) << opened.error;
    // A lower bound, because the farm already held coins from SetUp and play may add more to the
    // grant.
    EXPECT_GE(std::stod(opened.store->GetString("0Coins", "0")), 1000000.0);
    EXPECT_EQ(opened.store->GetInt("0Lvl"), level) << "the refused game's level is not in the farm";
}

}  // namespace
}  // namespace quillow
