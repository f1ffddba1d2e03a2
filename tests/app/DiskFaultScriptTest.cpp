// The binary under disk faults: a file-size limit, special files in the data folder and on the
// command line, a planted link, stale temporary files, a full disk under a screenshot or a
// report, and every kind of file under the name a tool is told to write.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Wraps s in single quotes for sh. An embedded quote closes the string, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'.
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
    // The unnamed stream is destroyed at the end of the statement, so the input is flushed and
    // closed before the shell opens it.
    std::ofstream(scratch / "in", std::ios::binary) << input;
    // The limit set in this shell survives exec and is inherited by timeout and by quillow. It
    // also covers the out and err files they write.
    std::string command = limits + "; exec timeout -s KILL 60 " + Quote(QUILLOW_BINARY);
    for (const auto& a : args) {
        command += " " + Quote(a);
    }
    command += " <" + Quote((scratch / "in").string()) + " >" + Quote((scratch / "out").string()) +
               " 2>" + Quote((scratch / "err").string());
    // The command is quoted a second time so that the shell started by system hands it to the
    // inner sh as one argument. ulimit then acts on that inner shell and leaves the test process
    // alone.
    const int raw = std::system(("sh -c " + Quote(command)).c_str());
    process::ProcessResult result;
    // system returns a wait status, not an exit code. A shell that did not exit normally gives -1,
    // which no expected status can equal.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = process::ReadWhole(scratch / "out");
    result.err = process::ReadWhole(scratch / "err");
    return result;
}

// Gives each test a new temporary folder with two parts: data_ is what quillow runs on, and
// scratch_ holds the captured streams, so the harness's own files do not mix with the ones under
// test.
class DiskFaultScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillow-diskfault-XXXXXX").string();
        // mkdtemp rewrites the X characters in place, so it needs the string's own buffer, and
        // root_ can be set only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        data_ = root_ / "data";
        scratch_ = root_ / "scratch";
        fs::create_directories(data_);
        fs::create_directories(scratch_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        // remove_all deletes symbolic links themselves, not what they point to.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Feeds input to the script command on its standard input (the "-") with a fixed seed; extra
    // arguments go last. The default limit is the no-op command true, because RunLimited needs
    // some command before its semicolon.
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

// Builds 600 lines: 300 grants, each followed by a frame, so the coins keep changing and the
// store's log has reason to grow.
std::string ManyCommits() {
    std::string script;
    for (int i = 0; i < 300; ++i) {
        script += "grant 1\nframes 1\n";
    }
    return script;
}

// A write past the limit raises SIGXFSZ, which by default ends the process. Status 3 and a message
// naming the store show that quillow outlived it and reported the failed save.
TEST_F(DiskFaultScriptTest, AFileSizeLimitIsAFailedSaveWithItsOwnStatusNotAKill) {
    // 32 KB: room for the store and its shared memory, not for its log.
    const auto r = Script(ManyCommits(), {}, "ulimit -f 64");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("the game's progress was not saved"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("prefs.db"), std::string::npos) << r.err;
}

TEST_F(DiskFaultScriptTest, SpecialFilesNeitherHangTheStartNorLoseTheRun) {
    // One special file per case: either a FIFO made in the data folder, or a path passed through
    // extra with fifo left null.
    struct Case {
        const char* name;
        const char* fifo;  // made in the data folder
        std::vector<std::string> extra;
        int status;
        const char* said;
    };
    // A bad cached configuration is reported but the run goes on, hence status 0; a bad store log
    // or remote document ends it with status 2.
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
        // The folder is rebuilt for each case, or the FIFO from the case before would still be
        // there and change the outcome.
        fs::remove_all(data_);
        fs::create_directories(data_);
        if (c.fifo != nullptr) {
            ASSERT_EQ(mkfifo((data_ / c.fifo).c_str(), 0644), 0);
        }
        // The script checks its own coins, so status 0 also means the game played on correctly,
        // not merely that it started.
        const auto r = Script("grant 5\nframes 2\nexpect coins == 5\n", c.extra);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        if (c.fifo != nullptr) {
            // The FIFO must still be there: quillow may report it but not delete it or put a
            // regular file in its place.
            EXPECT_TRUE(fs::is_fifo(data_ / c.fifo));
        }
    }
}

TEST_F(DiskFaultScriptTest, ALinkPlantedAsTheCacheTemporaryFileIsNotFollowed) {
    const fs::path victim = root_ / "victim";
    std::ofstream(victim) << "precious";
    // The link sits under the temporary name before the run starts. Opening that name for writing
    // in the ordinary way would follow it and truncate the victim.
    fs::create_symlink(victim, data_ / "save.txt.tmp");
    // A fetched document is cached in save.txt.
    const auto r = Script("frames 5\n", {"--remote", kScripts + "remote_config.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(process::ReadWhole(victim), "precious");
    // symlink_status looks at the name itself. A plain status would follow a link that had been
    // renamed to save.txt and still report a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data_ / "save.txt")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data_ / "save.txt.tmp")));
}

TEST_F(DiskFaultScriptTest, TemporaryFilesLeftByAKilledRunAreGoneAtTheNextStart) {
    // Both files hold JSON cut off in the middle, as a run stopped while writing would leave it.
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
    // The disk is full before the shot starts, while the captured output goes to scratch_ outside
    // it, so the error message can still be read back.
    disk.Fill();
    const fs::path png = disk.path() / "out.png";
    const auto r = RunLimited("true", {"shot", png.string(), "--size", "270x480", "--seed", "1"},
                              "", scratch_);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(png));
    EXPECT_FALSE(fs::exists(disk.path() / "out.png.tmp"));
}

// What a tool finds under the name it is told to write, and what it must leave there.
enum class Found { Regular, Missing, Link, Fifo, Folder, Device };

// Crosses six tools with six kinds of output path. Regular and missing paths must end up as new,
// non-empty files; the others must be refused with the tool's own status and left as they were.
TEST_F(DiskFaultScriptTest, EveryToolWritesARegularFileOrNothingAndNeverThroughALink) {
    // A save for export to carry.
    ASSERT_EQ(Script("grant 5\nframes 2\n").status, 0);
    struct Tool {
        const char* name;
        std::vector<std::string> args;  // the output path goes in place of "OUT"
        int refusedStatus;
    };
    const std::vector<Tool> tools = {
        {"simulate --report", {"simulate", "--minutes", "0.1", "--report", "OUT"}, 2},
        {"simulate --csv", {"simulate", "--minutes", "0.1", "--csv", "OUT"}, 2},
        {"simulate --events", {"simulate", "--minutes", "0.1", "--events", "OUT"}, 2},
        {"simulate --compare",
         {"simulate", "--compare", (scratch_ / "a.csv").string(), (scratch_ / "a.csv").string(),
          "--report", "OUT"},
         2},
        {"shot", {"shot", "OUT", "--size", "54x96", "--seed", "1"}, 2},
        {"export", {"export", "OUT", "--data-dir", data_.string()}, 1},
    };
    // The compare case reads this table as both of its inputs, so it has to exist before the loop
    // begins.
    ASSERT_EQ(
        RunLimited("true", {"simulate", "--minutes", "0.1", "--csv", (scratch_ / "a.csv").string()},
                   "", scratch_)
            .status,
        0);
    const struct {
        Found found;
        const char* name;
        const char* said;  // nullptr: written
    } kinds[] = {
        {Found::Regular, "regular", nullptr},
        {Found::Missing, "missing", nullptr},
        {Found::Link, "link", "it is a symbolic link, not a regular file"},
        {Found::Fifo, "fifo", "it is a FIFO, not a regular file"},
        {Found::Folder, "folder", "it is a folder, not a regular file"},
        {Found::Device, "device", "it is a device, not a regular file"},
    };
    // The link's target lies outside the out folder, so clearing that folder between rounds does
    // not remove it.
    const fs::path victim = root_ / "victim";
    for (const Tool& tool : tools) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(tool.name) + " over " + kind.name);
            const fs::path out = root_ / "out" / kind.name;
            fs::remove_all(root_ / "out");
            fs::create_directories(root_ / "out");
            // The victim is rewritten every round, so damage done by one tool is not reported
            // again for the next.
            std::ofstream(victim, std::ios::trunc) << "precious";
            switch (kind.found) {
                case Found::Regular:
                    std::ofstream(out) << "old";
                    break;
                case Found::Missing:
                    break;
                case Found::Link:
                    fs::create_symlink(victim, out);
                    break;
                case Found::Fifo:
                    ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);
                    break;
                case Found::Folder:
                    fs::create_directory(out);
                    break;
                case Found::Device:
                    // A null device of our own in the scratch folder; never a real device node.
                    if (::mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                        // This continues the loop over kinds, not the switch, so the checks below
                        // are passed over for the device alone.
                        continue;  // needs root; the FIFO covers the refusal without it
                    }
                    break;
            }
            // Recorded without following links, so a link counts as a link and not as the regular
            // file it points to.
            const fs::file_type before = fs::symlink_status(out).type();
            std::vector<std::string> args = tool.args;
            // Only an element equal to "OUT" as a whole is replaced, and in a copy, so the tool's
            // row still holds the placeholder for the next kind.
            std::replace(args.begin(), args.end(), std::string("OUT"), out.string());
            const auto r = RunLimited("true", args, "", scratch_);
            // From here to the victim check, the rules hold for written and refused paths alike:
            // no temporary file remains and the link's target is unchanged.
            EXPECT_FALSE(fs::exists(fs::symlink_status(out.string() + ".tmp")));
            EXPECT_EQ(process::ReadWhole(victim), "precious");
            if (kind.said == nullptr) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
                const std::string written = process::ReadWhole(out);
                // Status 0 alone could hide a tool that wrote nothing, so the earlier text must be
                // gone and something must have replaced it.
                EXPECT_NE(written, "old");
                EXPECT_FALSE(written.empty());
                continue;
            }
            // Refused, and promptly: a FIFO opened for writing would wait for a reader.
            EXPECT_EQ(r.status, tool.refusedStatus) << r.err;
            EXPECT_EQ(fs::symlink_status(out).type(), before);
            if (kind.found == Found::Link) {
                std::error_code ec;
                // On failure this overload returns an empty path, so a link that was replaced
                // shows up as a mismatch instead of an exception.
                EXPECT_EQ(fs::read_symlink(out, ec), victim);
            }
            if (kind.found == Found::Folder) {
                // A tool must not put its output, or a temporary file, inside the folder it was
                // pointed at.
                EXPECT_TRUE(fs::is_empty(out));
            }
            // Export is held to its status and to the untouched path, not to this wording. The
            // name becomes a std::string so that text is compared, not pointers.
            if (std::string(tool.name) != "export") {
                EXPECT_NE(r.err.find("cannot write " + out.string() + ": " + kind.said),
                          std::string::npos)
                    << r.err;
            }
        }
    }
}

TEST_F(DiskFaultScriptTest, AReportOnAFullDiskOrPastTheFileSizeLimitLeavesTheOldOne) {
    // Past `ulimit -f` (512-byte blocks in sh) the write fails instead of the process being killed.
    const fs::path table = scratch_ / "table.csv";
    std::ofstream(table) << "old table";
    // Four blocks of 512 bytes allow 2048 bytes, which five simulated minutes of table must exceed
    // for the write to fail.
    const auto limited = RunLimited(
        "ulimit -f 4", {"simulate", "--minutes", "5", "--csv", table.string()}, "", scratch_);
    EXPECT_EQ(limited.status, 2) << limited.err;
    EXPECT_NE(limited.err.find("File too large"), std::string::npos) << limited.err;
    // The old table surviving whole shows that the failed write did not touch the final name, and
    // the next check that its partial file was removed.
    EXPECT_EQ(process::ReadWhole(table), "old table");
    EXPECT_FALSE(fs::exists(scratch_ / "table.csv.tmp"));

    testing::ScratchDisk disk("256k");
    QUILLOW_NEED_SCRATCH_DISK(disk);
    const fs::path report = disk.path() / "report.html";
    // The old report has to be written before Fill, while the disk still has room for it.
    std::ofstream(report) << "old report";
    disk.Fill();
    const auto full = RunLimited(
        "true", {"simulate", "--minutes", "1", "--report", report.string()}, "", scratch_);
    EXPECT_EQ(full.status, 2) << full.err;
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    EXPECT_EQ(process::ReadWhole(report), "old report");
    EXPECT_FALSE(fs::exists(disk.path() / "report.html.tmp"));
}

}  // namespace
}  // namespace quillow
