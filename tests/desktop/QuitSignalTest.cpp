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

// A window playing on a save of its own, and the checks of how it ends.
class PlayingWindow {
  public:
    explicit PlayingWindow(const std::string& launcher = "")
        : data_(folder_.path() / "data"), db_(data_ / "prefs.db"), window_(data_, {}, launcher) {}

    // Started and past its first save; false (with the reason logged) otherwise.
    ::testing::AssertionResult Playing() {
        if (!window_.started()) {
            return ::testing::AssertionFailure() << "cannot start " << QUILLOW_DESKTOP_BINARY;
        }
        if (!WaitUntilPlaying(db_, window_)) {
            return ::testing::AssertionFailure() << window_.log();
        }
        return ::testing::AssertionSuccess();
    }

    // The window is still playing a second after `signal`; then SIGTERM ends it with its save.
    void ExpectPlaysOnAfter(int signal) {
        ASSERT_TRUE(window_.Signal(signal));
        const int status = window_.WaitForEnd(1.0);
        ASSERT_EQ(status, -1) << Describe(status) << "\n" << window_.log();
        ASSERT_TRUE(window_.Signal(SIGTERM));
        EXPECT_NE(window_.WaitForEnd(60.0), -1);
        EXPECT_TRUE(Stored(db_, kQuitSaveKey)) << window_.log();
    }

    // The window ends of itself with status 0 and its quit save written.
    void ExpectQuitWithTheSave() {
        const int status = window_.WaitForEnd(60.0);
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << Describe(status) << "\n"
            << window_.log();
        EXPECT_TRUE(Stored(db_, kQuitSaveKey)) << window_.log();
    }

    bool SaveWritten() const { return Stored(db_, kQuitSaveKey); }
    Window& window() { return window_; }

  private:
    TempDir folder_;
    std::filesystem::path data_;
    std::filesystem::path db_;
    Window window_;
};

class QuitSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignalTest, TheWindowQuitsWithItsSave) {
    PlayingWindow playing;
    ASSERT_TRUE(playing.Playing());
    ASSERT_FALSE(playing.SaveWritten()) << "the quit save is there before the quit";
    ASSERT_TRUE(playing.window().Signal(GetParam()));
    playing.ExpectQuitWithTheSave();
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// A terminal that closes can send SIGHUP twice: from the kernel and from the shell.
TEST(HangupTest, TwoHangupsInARowStillQuitWithTheSave) {
    PlayingWindow playing;
    ASSERT_TRUE(playing.Playing());
    ASSERT_TRUE(playing.window().Signal(SIGHUP));
    // Apart, so that the two are not merged into one pending signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(playing.window().Signal(SIGHUP));
    playing.ExpectQuitWithTheSave();
}

TEST(HangupTest, UnderNohupTheWindowPlaysOnWhenItsTerminalCloses) {
    PlayingWindow playing("/usr/bin/nohup");
    ASSERT_TRUE(playing.Playing());
    playing.ExpectPlaysOnAfter(SIGHUP);
}

TEST(BrokenPipeTest, ABrokenPipeDoesNotEndTheWindow) {
    PlayingWindow playing;
    ASSERT_TRUE(playing.Playing());
    playing.ExpectPlaysOnAfter(SIGPIPE);
}

}  // namespace
}  // namespace quillow
