// The save lock as each kind of program asks for it: a game or a writer alone, readers together,
// and a reason for every way the lock file cannot be had.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "helpers/ScratchDisk.h"
#include "helpers/ScratchFolder.h"
#include "platform/SaveLock.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDisk;

// True if the attempt's error contains the words; the rest of the message is left free.
bool Says(const SaveLock::Attempt& attempt, const std::string& words) {
    return attempt.error.find(words) != std::string::npos;
}

// Walks through the holds in order: one writer against both kinds, two readers together, a writer
// refused by readers, then a writer let in as the last reader leaves. The inner block ends the
// game's hold, without which the readers below would be refused.
TEST(SaveLockTest, AWriterIsAloneAndReadersShareButNeverWithAWriter) {
    ScratchFolder folder;
    {
        // Each attempt opens the file anew, so holds within one process conflict as two
        // processes' would.
        SaveLock::Attempt game = SaveLock::TryTake(folder.path);
        ASSERT_TRUE(game.lock) << game.error;
        for (const SaveLock::Attempt& other :
             {SaveLock::TryTake(folder.path), SaveLock::TryShare(folder.path)}) {
            EXPECT_FALSE(other.lock);
            EXPECT_TRUE(other.heldElsewhere);
            EXPECT_TRUE(Says(other, "another program is using the save in " + folder.path.string()))
                << other.error;
        }
    }
    SaveLock::Attempt reader = SaveLock::TryShare(folder.path);
    SaveLock::Attempt second = SaveLock::TryShare(folder.path);
    ASSERT_TRUE(reader.lock) << reader.error;
    ASSERT_TRUE(second.lock) << second.error;
    const SaveLock::Attempt writer = SaveLock::TryTake(folder.path);
    EXPECT_FALSE(writer.lock);
    EXPECT_TRUE(writer.heldElsewhere);
    // One reader is still left, so the save is not free yet.
    second.lock.reset();
    // A writer that comes while a reader reads gets the save once the read is over.
    std::thread finish([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reader.lock.reset();
    });
    // The reader normally still holds the lock when this call begins, so TryTake has to keep
    // trying for longer than the 50 ms sleep rather than give up at the first conflict.
    const SaveLock::Attempt after = SaveLock::TryTake(folder.path);
    finish.join();
    EXPECT_TRUE(after.lock) << after.error;
    EXPECT_FALSE(SaveLock::TryShare(folder.path).lock) << "and holds it alone";
}

// Two pipes keep the processes in step: the child reports on "ready" that it has the lock, then
// keeps it until a byte comes on "release". It leaves by _exit, which runs no destructors, so the
// hold ends with the process and not through the lock's own release.
TEST(SaveLockTest, AHoldInAnotherProcessIsSeenAndEndsWithIt) {
    ScratchFolder folder;
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const SaveLock::Attempt held = SaveLock::TryTake(folder.path);
        const char ok = held.lock ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        char go = 0;
        (void)!::read(release[0], &go, 1);
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried for the lock; without this the parent could get there
    // first.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    const SaveLock::Attempt refused = SaveLock::TryTake(folder.path);
    EXPECT_FALSE(refused.lock);
    EXPECT_TRUE(refused.heldElsewhere) << refused.error;
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    // Only after the child has been reaped is its hold sure to be gone, so the next attempt must
    // come after this.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(SaveLock::TryTake(folder.path).lock);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }
}

TEST(SaveLockTest, ALockFileThatCannotBeHadSaysWhyAndNeverBlamesAnotherProgram) {
    ScratchFolder folder;
    const fs::path fifoFolder = folder.path / "fifo";
    fs::create_directories(fifoFolder);
    ASSERT_EQ(::mkfifo((fifoFolder / SaveLock::kFileName).c_str(), 0644), 0);
    const fs::path linkFolder = folder.path / "link";
    fs::create_directories(linkFolder);
    // The link dangles on purpose: opening the lock file through it with leave to create would
    // make "elsewhere", which is checked at the end.
    fs::create_symlink(folder.path / "elsewhere", linkFolder / SaveLock::kFileName);
    struct Case {
        const char* name;
        fs::path folder;
        const char* says;
    };
    // The second case passes the FIFO's own path as the folder, so that the path exists but is no
    // directory.
    const Case cases[] = {
        {"no folder", folder.path / "missing", "does not exist"},
        {"a file for a folder", fifoFolder / SaveLock::kFileName, "is not a folder"},
        {"a FIFO for the lock file", fifoFolder, "not a regular file"},
        {"a link for the lock file", linkFolder, "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const SaveLock::Attempt& attempt :
             {SaveLock::TryTake(c.folder), SaveLock::TryShare(c.folder)}) {
            EXPECT_FALSE(attempt.lock);
            // A caller can tell "wait for the other program" from "this will not work" by this
            // flag, so it must stay false for such failures.
            EXPECT_FALSE(attempt.heldElsewhere);
            EXPECT_TRUE(Says(attempt, c.says)) << attempt.error;
            EXPECT_TRUE(Says(attempt, SaveLock::kFileName)) << attempt.error;
            EXPECT_FALSE(Says(attempt, "another program")) << attempt.error;
        }
    }
    // A missing save folder is reported, not created.
    EXPECT_FALSE(fs::exists(folder.path / "missing"));
    EXPECT_FALSE(fs::exists(folder.path / "elsewhere"));
}

TEST(SaveLockTest, AReaderCreatesNothingAndReadsAReadOnlyFolder) {
    ScratchFolder folder;
    // With no lock file there, a reader still gets its hold, and gets it without creating the
    // file.
    EXPECT_TRUE(SaveLock::TryShare(folder.path).lock);
    EXPECT_TRUE(fs::is_empty(folder.path));

    ScratchDisk disk;
    QUILLOW_NEED_SCRATCH_DISK(disk);
    // The attempt is a temporary, so the lock is released at the end of the statement, before the
    // disk is made read-only.
    ASSERT_TRUE(SaveLock::TryTake(disk.path()).lock) << "the game played there once";
    ASSERT_TRUE(disk.SetReadOnly(true));
    EXPECT_TRUE(SaveLock::TryShare(disk.path()).lock);
    const SaveLock::Attempt writer = SaveLock::TryTake(disk.path());
    EXPECT_FALSE(writer.lock);
    // A writer needs more than a reader and fails here, but for the disk's sake and not because
    // someone holds the save.
    EXPECT_FALSE(writer.heldElsewhere);
    EXPECT_TRUE(Says(writer, "read-only disk")) << writer.error;
    ASSERT_TRUE(disk.SetReadOnly(false));
}

}  // namespace
}  // namespace quillow
