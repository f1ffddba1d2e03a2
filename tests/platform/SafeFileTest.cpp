/*
 * Runs the file reading and writing code against real files in a scratch folder made for each
 * test. Reads must refuse whatever is not a regular file within a byte cap, and writes must go
 * through a sibling named after the target plus ".tmp", which takes the target's name only when
 * everything has succeeded. Each test plants links, FIFOs, folders or leftovers, makes the call,
 * then checks the result, the error text and what remains on disk. The two tests about a full disk
 * work on a small ScratchDisk instead of the folder.
 */
#include "helpers/ScratchFolder.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "helpers/ScratchDisk.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;

// Follows links, and gives an empty string for a file that cannot be opened, so a missing file and
// an empty one look alike here.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the caller's next line.
void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SafeFileTest : public ::testing::Test {
  protected:
    ScratchFolder scratch_;
    // Initialised from scratch_, so it has to stay declared after it.
    const fs::path dir_ = scratch_.path;
};

TEST_F(SafeFileTest, OnlyARegularFileWithinTheCapIsRead) {
    Put(dir_ / "plain", "hello");
    Put(dir_ / "big", std::string(2000, 'x'));
    // Nothing ever writes to this FIFO: a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir_ / "folder");
    fs::create_symlink(dir_ / "plain", dir_ / "link-to-plain");
    struct Case {
        fs::path path;
        const char* why;  // nullptr: read
    };
    // Reads follow a link to a regular file, while writes refuse one. /dev/zero has no end, so it
    // must be turned away by its type before any reading to the end is tried.
    const std::vector<Case> cases = {
        {dir_ / "plain", nullptr},
        {dir_ / "link-to-plain", nullptr},
        {dir_ / "big", "it is larger than 1000 bytes"},
        {dir_ / "fifo", "it is a FIFO, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {dir_ / "folder", "it is a folder, not a regular file"},
        {dir_ / "missing", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        const auto bytes = ReadRegularFile(c.path, 1000, &error);
        if (c.why == nullptr) {
            ASSERT_TRUE(bytes.has_value()) << error;
            EXPECT_EQ(*bytes, "hello");
        } else {
            EXPECT_FALSE(bytes.has_value());
            EXPECT_EQ(error, c.why);
        }
    }
}

// Each link points at "victim", so opening the temporary name for writing in the ordinary way
// would empty that file. The write must succeed all the same and put a regular file, not the link,
// under the final name.
TEST_F(SafeFileTest, AWriteNeverFollowsALinkPlantedAsItsTemporaryFile) {
    const DataFolder files(dir_);
    Put(dir_ / "victim", "precious");
    for (const char* name : {"save.txt", "reminders.json", "screenshot.png"}) {
        SCOPED_TRACE(name);
        fs::create_symlink(dir_ / "victim", dir_ / (std::string(name) + ".tmp"));
        ASSERT_TRUE(files.Write(name, "new contents"));
        EXPECT_EQ(Contents(dir_ / name), "new contents");
        EXPECT_FALSE(fs::is_symlink(dir_ / name));
        // symlink_status asks about the directory entry itself; without it the check would follow
        // a link and answer for its target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / (std::string(name) + ".tmp"))));
    }
    EXPECT_EQ(Contents(dir_ / "victim"), "precious");
}

// Prepare clears leftovers by their ".tmp" ending, whatever they hold: half-written, empty or a
// link.
TEST_F(SafeFileTest, StaleTemporaryFilesGoAtTheNextStartAndNothingElseDoes) {
    Put(dir_ / "reminders.json.tmp", "{\"remi");
    Put(dir_ / "save.txt.tmp", "");
    // The link's target does not exist, so a cleanup that asked whether the file exists through
    // the link would miss it.
    fs::create_symlink("/nonexistent", dir_ / "screenshot.png.tmp");
    Put(dir_ / "reminders.json", "{}");
    // There is no name in front of the suffix, so this is not the temporary file of anything and
    // stays.
    Put(dir_ / ".tmp", "a name that is only the suffix");
    fs::create_directory(dir_ / "folder.tmp");
    ASSERT_EQ(DataFolder(dir_).Prepare(), std::nullopt);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        left.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no set order, so they are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".tmp", "folder.tmp", "reminders.json"}));
}

TEST_F(SafeFileTest, ReadingAFifoInTheDataFolderNeitherWaitsNorFails) {
    ASSERT_EQ(mkfifo((dir_ / "save.txt").c_str(), 0644), 0);
    const DataFolder files(dir_);
    // Would block for ever waiting for a writer if it were opened as a file.
    EXPECT_EQ(files.Read("save.txt"), std::nullopt);
    // The same answer as for the FIFO: a caller of Read sees no difference between a file that is
    // missing and one that is refused.
    EXPECT_EQ(files.Read("missing.txt"), std::nullopt);
}

TEST_F(SafeFileTest, AWriteReplacesOnlyARegularFileOrMakesANewOne) {
    Put(dir_ / "victim", "precious");
    struct Case {
        const char* name;
        const char* why;  // nullptr: written
    };
    // For a dangling link the refusal has to come from the link itself, since following it would
    // only report a missing file and the write would then look like a new one.
    const std::vector<Case> cases = {
        {"regular", nullptr},
        {"missing", nullptr},
        {"link", "it is a symbolic link, not a regular file"},
        {"dangling-link", "it is a symbolic link, not a regular file"},
        {"fifo", "it is a FIFO, not a regular file"},
        {"folder", "it is a folder, not a regular file"},
        {"device", "it is a device, not a regular file"},
    };
    Put(dir_ / "regular", "old");
    fs::create_symlink(dir_ / "victim", dir_ / "link");
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling-link");
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir_ / "folder");
    // A null device of our own, so that no real device node is ever at stake.
    const bool device = ::mknod((dir_ / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir_ / c.name;
        if (std::string(c.name) == "device" && !device) {
            continue;  // mknod needs root; the FIFO covers the refusal without it
        }
        // Taken without following links, so that the later comparison shows that a refused link is
        // still a link and not a file put in its place.
        const fs::file_type before = fs::symlink_status(target).type();
        std::string error;
        const bool written = WriteFileAtomically(target, "new", &error);
        // Holds for both outcomes: a refused write must leave no temporary file behind either.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / (std::string(c.name) + ".tmp"))));
        if (c.why == nullptr) {
            ASSERT_TRUE(written) << error;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            EXPECT_EQ(Contents(target), "new");
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, "cannot write " + target.string() + ": " + c.why);
        EXPECT_EQ(fs::symlink_status(target).type(), before);
    }
    EXPECT_EQ(Contents(dir_ / "victim"), "precious");
    // A write through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "nowhere")));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(SafeFileTest, AStreamedFilePutsNothingUnderItsNameUntilCommittedWhole) {
    const fs::path target = dir_ / "report.html";
    Put(target, "old report");
    {
        AtomicFile file(target);
        // 200 KiB is far more than a stream usually buffers, so part of the report is likely on
        // disk already while the target still reads as the old one.
        file.stream() << std::string(200 * 1024, 'r');
        EXPECT_EQ(Contents(target), "old report");
        // Dropped without a commit: the old file stays and the temporary one goes.
    }
    EXPECT_EQ(Contents(target), "old report");
    EXPECT_FALSE(fs::exists(dir_ / "report.html.tmp"));
    {
        // A writer that fails on its own leaves the stream bad; that is no file to keep either.
        AtomicFile file(target);
        file.stream() << "half";
        // The disk is fine here; only the stream's state says that the contents are incomplete,
        // and Commit has to heed it.
        file.stream().setstate(std::ios::failbit);
        EXPECT_FALSE(file.Commit());
        EXPECT_NE(file.error().find("the writer failed"), std::string::npos) << file.error();
    }
    EXPECT_EQ(Contents(target), "old report");
    // This one stays alive to the end of the test, so the checks below see the effect of Commit
    // and not of the destructor.
    AtomicFile file(target);
    file.stream() << "new " << 42;
    ASSERT_TRUE(file.Commit()) << file.error();
    EXPECT_EQ(Contents(target), "new 42");
    EXPECT_FALSE(fs::exists(dir_ / "report.html.tmp"));
}

TEST_F(SafeFileTest, AStreamThatFillsTheDiskFailsAndLeavesTheOldFile) {
    testing::ScratchDisk disk("256k");
    QUILLOW_NEED_SCRATCH_DISK(disk);
    const fs::path target = disk.path() / "table.csv";
    ASSERT_TRUE(WriteFileAtomically(target, "old table"));
    AtomicFile file(target);
    // 64 pieces of 16 KiB make 1 MiB, four times the disk, so the space must run out; the loop
    // ends early once the stream reports it.
    for (int i = 0; i < 64 && file.ok(); ++i) {
        file.stream() << std::string(16 * 1024, 'c');
    }
    EXPECT_FALSE(file.Commit());
    // The cause has to be the system's own reason and not just that the stream went bad.
    EXPECT_NE(file.error().find("No space left on device"), std::string::npos) << file.error();
    EXPECT_EQ(Contents(target), "old table");
    EXPECT_FALSE(fs::exists(disk.path() / "table.csv.tmp"));
}

TEST_F(SafeFileTest, AWriteThatFindsTheDiskFullFailsAndLeavesTheOldFile) {
    testing::ScratchDisk disk("256k");
    QUILLOW_NEED_SCRATCH_DISK(disk);
    const fs::path target = disk.path() / "out.png";
    ASSERT_TRUE(WriteFileAtomically(target, "old picture"));
    // Filled only after the old picture is in place, so that the replacement is the first write to
    // lack room.
    disk.Fill();
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, std::string(64 * 1024, 'p'), &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(Contents(target), "old picture");
    EXPECT_FALSE(fs::exists(disk.path() / "out.png.tmp"));
}

}  // namespace
}  // namespace quillow
