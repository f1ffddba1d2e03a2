// The real window, started as its own process on the offscreen video driver, ends with its quit
// save when a signal asks it to stop, and a signal that should not end it does not.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "desktop/DesktopTestSupport.h"
#include "desktop/WindowProcess.h"

namespace quillow {
namespace {

using testing::Describe;
using testing::Stored;
using testing::TempDir;
using testing::WaitUntilPlaying;
using testing::Window;

// Written only by the quit (and a pause, which an offscreen window never has).
constexpr const char* kQuitSaveKey = "StatisticksPlaytime";

class QuitSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignalTest, TheWindowQuitsWithItsSave) {
    TempDir folder;
    const std::filesystem::path data = folder.path() / "data";
    const std::filesystem::path db = data / "prefs.db";
    Window window(data);
    ASSERT_TRUE(window.started()) << QUILLOW_DESKTOP_BINARY;
    ASSERT_TRUE(WaitUntilPlaying(db, window)) << window.log();
    ASSERT_FALSE(Stored(db, kQuitSaveKey)) << "the quit save is there before the quit";
    ASSERT_TRUE(window.Signal(GetParam()));
    const int status = window.WaitForEnd(60.0);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << Describe(status) << "\n"
        << window.log();
    EXPECT_TRUE(Stored(db, kQuitSaveKey)) << window.log();
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// A terminal that closes can send SIGHUP twice: from the kernel and from the shell.
TEST(HangupTest, TwoHangupsInARowStillQuitWithTheSave) {
    TempDir folder;
    const std::filesystem::path data = folder.path() / "data";
    const std::filesystem::path db = data / "prefs.db";
    Window window(data);
    ASSERT_TRUE(window.started()) << QUILLOW_DESKTOP_BINARY;
    ASSERT_TRUE(WaitUntilPlaying(db, window)) << window.log();
    ASSERT_TRUE(window.Signal(SIGHUP));
    // Apart, so that the two are not merged into one pending signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(window.Signal(SIGHUP));
    const int status = window.WaitForEnd(60.0);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << Describe(status) << "\n"
        << window.log();
    EXPECT_TRUE(Stored(db, kQuitSaveKey)) << window.log();
}

TEST(HangupTest, UnderNohupTheWindowPlaysOnWhenItsTerminalCloses) {
    TempDir folder;
    const std::filesystem::path data = folder.path() / "data";
    const std::filesystem::path db = data / "prefs.db";
    Window window(data, {}, "/usr/bin/nohup");
    ASSERT_TRUE(window.started());
    ASSERT_TRUE(WaitUntilPlaying(db, window)) << window.log();
    ASSERT_TRUE(window.Signal(SIGHUP));
    const int status = window.WaitForEnd(1.0);
    ASSERT_EQ(status, -1) << Describe(status) << "\n" << window.log();
    ASSERT_TRUE(window.Signal(SIGTERM));
    EXPECT_NE(window.WaitForEnd(60.0), -1);
    EXPECT_TRUE(Stored(db, kQuitSaveKey)) << window.log();
}

TEST(BrokenPipeTest, ABrokenPipeDoesNotEndTheWindow) {
    TempDir folder;
    const std::filesystem::path data = folder.path() / "data";
    const std::filesystem::path db = data / "prefs.db";
    Window window(data);
    ASSERT_TRUE(window.started()) << QUILLOW_DESKTOP_BINARY;
    ASSERT_TRUE(WaitUntilPlaying(db, window)) << window.log();
    ASSERT_TRUE(window.Signal(SIGPIPE));
    const int status = window.WaitForEnd(1.0);
    ASSERT_EQ(status, -1) << Describe(status);
    ASSERT_TRUE(window.Signal(SIGTERM));
    EXPECT_NE(window.WaitForEnd(60.0), -1);
    EXPECT_TRUE(Stored(db, kQuitSaveKey)) << window.log();
}

}  // namespace
}  // namespace quillow
