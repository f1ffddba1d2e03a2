// The binary under disk faults: a file-size limit, special files in the data folder and on the
// command line, a planted link, stale temporary files, a full disk under a screenshot.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/RunQuillow.h"
#include "helpers/ScratchDisk.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;

const std::string kScripts = std::string(QUILLOW_TESTS_DIR) + "/scripts/";

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char ch : s) {
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return q + "'";
}

// Runs quillow through the shell with `limits` (e.g. "ulimit -f 64") first and a time limit, so
// a hang fails the test instead of stalling the suite; status 124 means it had to be stopped.
process::ProcessResult RunLimited(const std::string& limits, const std::vector<std::string>& args,
                                  const std::string& input, const fs::path& scratch) {
    // The temporary stream closes at the end of this statement, so the input is complete on disk
    // before the command reads it.
    std::ofstream(scratch / "in", std::ios::binary) << input;
    // The limits are set in the shell and inherited across exec by timeout and then by quillow.
    // They also cover the redirected output files.
    std::string command = limits + "; exec timeout -s KILL 60 " + Quote(QUILLOW_BINARY);
    for (const auto& a : args) {
        command += " " + Quote(a);
    }
    command += " <" + Quote((scratch / "in").string()) + " >" + Quote((scratch / "out").string()) +
               " 2>" + Quote((scratch / "err").string());
    // The command already holds quoted words and is quoted once more as a single argument for the
    // inner shell.
    const int raw = std::system(("sh -c " + Quote(command)).c_str());
    process::ProcessResult result;
    // An end without an exit status becomes -1, which matches none of the statuses the tests
    // expect.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = process::ReadWhole(scratch / "out");
    result.err = process::ReadWhole(scratch / "err");
    return result;
}

// Gives each test its own root folder. The data folder and the scratch folder are siblings, so the
// captured input and output never mix with the files that the game reads and writes.
class DiskFaultScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillow-diskfault-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the pattern holds the real
        // path afterwards. root_ is set only once that has succeeded.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        data_ = root_ / "data";
        scratch_ = root_ / "scratch";
        fs::create_directories(data_);
        fs::create_directories(scratch_);
    }
    void TearDown() override {
        // With an error code, a clean-up that fails does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // The default limit "true" is a shell command that does nothing, so the run goes on
    // unrestricted.
    process::ProcessResult Script(const std::string& input, std::vector<std::string> extra = {},
                                  const std::string& limits = "true") {
        std::vector<std::string> args = {"script",       "-",      "--data-dir",
                                         data_.string(), "--seed", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunLimited(limits, args, input, scratch_);
    }

    fs::path root_;
    fs::path data_;
    fs::path scratch_;
};

// A frame after each of the 300 grants spreads the changes over many frames instead of leaving one
// final state to store.
std::string ManyCommits() {
    std::string script;
    for (int i = 0; i < 300; ++i) {
        script += "grant 1\nframes 1\n";
    }
    return script;
}

TEST_F(DiskFaultScriptTest, AFileSizeLimitIsAFailedSaveWithItsOwnStatusNotAKill) {
    // 32 KB: room for the store and its shared memory, not for its log.
    const auto r = Script(ManyCommits(), {}, "ulimit -f 64");
    // By default, writing past the limit raises a signal that kills the process. Status 3 shows
    // that the run survived to report the failed save, and keeps it apart from the 2 of the other
    // failures here.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("the game's progress was not saved"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("prefs.db"), std::string::npos) << r.err;
}

TEST_F(DiskFaultScriptTest, SpecialFilesNeitherHangTheStartNorLoseTheRun) {
    // Opening a FIFO that has no writer normally blocks, and /dev/zero never ends, so a plain read
    // of either could hang. The cached configuration can be done without, so that run still ends
    // with 0, while the store's log and an explicitly named document are required and give 2.
    struct Case {
        const char* name;
        const char* fifo;  // made in the data folder
        std::vector<std::string> extra;
        int status;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"cached configuration is a FIFO", "save.txt", {}, 0, "it is a FIFO, not a regular file"},
        {"store's log is a FIFO", "prefs.db-wal", {}, 2, "prefs.db-wal is a FIFO"},
        {"remote document is a device",
         nullptr,
         {"--remote", "/dev/zero"},
         2,
         "--remote: cannot read /dev/zero: it is a device, not a regular file"},
        {"remote document is a folder",
         nullptr,
         {"--remote", "/tmp"},
         2,
         "it is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty folder, so neither an earlier FIFO nor the coins already
        // granted affect "coins == 5".
        fs::remove_all(data_);
        fs::create_directories(data_);
        if (c.fifo != nullptr) {
            ASSERT_EQ(mkfifo((data_ / c.fifo).c_str(), 0644), 0);
        }
        const auto r = Script("grant 5\nframes 2\nexpect coins == 5\n", c.extra);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        if (c.fifo != nullptr) {
            // The program must leave the special file in place, not delete it or put a regular
            // file there.
            EXPECT_TRUE(fs::is_fifo(data_ / c.fifo));
        }
    }
}

// Writing through the link would overwrite a file outside the data folder. The run has to succeed,
// leave the link's target untouched, and still end with a real save.txt.
TEST_F(DiskFaultScriptTest, ALinkPlantedAsTheCacheTemporaryFileIsNotFollowed) {
    const fs::path victim = root_ / "victim";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, data_ / "save.txt.tmp");
    // A fetched document is cached in save.txt.
    const auto r = Script("frames 5\n", {"--remote", kScripts + "remote_config.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(process::ReadWhole(victim), "precious");
    // symlink_status looks at the entry itself; a check that follows links would also accept a
    // save.txt that is a link to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data_ / "save.txt")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data_ / "save.txt.tmp")));
}

TEST_F(DiskFaultScriptTest, TemporaryFilesLeftByAKilledRunAreGoneAtTheNextStart) {
    // Both files hold only the beginning of a JSON document, as an interrupted write would leave
    // them.
    std::ofstream(data_ / "reminders.json.tmp") << "{\"remind";
    std::ofstream(data_ / "save.txt.tmp") << "{";
    const auto r = Script("frames 1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(data_ / "reminders.json.tmp"));
    EXPECT_FALSE(fs::exists(data_ / "save.txt.tmp"));
}

TEST_F(DiskFaultScriptTest, AShotOnAFullDiskFailsAndLeavesNoCutOffPicture) {
    testing::ScratchDisk disk("256k");
    QUILLOW_NEED_SCRATCH_DISK(disk);
    // Filled before the run, so there is no room left for the picture. The captured output goes to
    // scratch_ instead, where the error message can still be written.
    disk.Fill();
    const fs::path png = disk.path() / "out.png";
    const auto r = RunLimited("true", {"shot", png.string(), "--size", "270x480", "--seed", "1"},
                              "", scratch_);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    // Neither the final name nor the temporary one may remain, since a cut-off picture could be
    // taken for a finished one.
    EXPECT_FALSE(fs::exists(png));
    EXPECT_FALSE(fs::exists(disk.path() / "out.png.tmp"));
}

}  // namespace
}  // namespace quillow
