#include "platform/desktop/DesktopServices.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "desktop/DesktopTestSupport.h"
#include "platform/desktop/CurlRemoteConfig.h"
#include "platform/desktop/DesktopAudio.h"
#include "platform/desktop/DesktopVideoPlayer.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Returns the whole file as text. A file that can't be opened gives an empty string, so a missing
// file shows up as a failed comparison or a JSON parse error in the caller.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DesktopServicesTest, RemindersPersistAndSurviveARestart) {
    TempDir dir;
    DataFolder files(dir.path());
    ManualClock clock(LocalTime::FromUnixSeconds(1'800'000'000.0));
    {
        // The inner scope ends this instance before the file is examined, so everything checked
        // afterwards has to come from disk.
        ReminderFile reminders(files, clock);
        reminders.Schedule(3600.0, "Crops are ready", "Come back", "icon_0", "star",
                           Color{0.0f, 0.6f, 1.0f, 1.0f});
        reminders.Schedule(86400.0, "Your farm misses you", "Workers wait", "icon_1", "star",
                           Color{});
    }
    const auto doc = nlohmann::json::parse(ReadAll(dir.path() / ReminderFile::kFileName));
    ASSERT_EQ(doc["reminders"].size(), 2u);
    EXPECT_EQ(doc["reminders"][0]["title"], "Crops are ready");
    // The due time is stored as a local ISO time, not as the delay passed in. The manual clock
    // stands still, so adding the same 3600 seconds here gives the identical text.
    EXPECT_EQ(doc["reminders"][0]["due"], clock.Now().AddSeconds(3600.0).ToIsoLocal());
    // A second instance on the same folder plays the part of the restarted game: it has the
    // reminders as soon as it is constructed, in the order they were scheduled.
    ReminderFile again(files, clock);
    ASSERT_EQ(again.reminders().size(), 2u);
    EXPECT_EQ(again.reminders()[1].body, "Workers wait");
    EXPECT_EQ(again.reminders()[0].smallIcon, "star");
    // The extra parentheses keep the preprocessor from splitting the braces at their commas.
    EXPECT_EQ(again.reminders()[0].tint, (Color{0.0f, 0.6f, 1.0f, 1.0f}));
    again.CancelAll();
    // Cancelling reaches the file as well. It still parses as JSON but lists no reminders, so a
    // restart wouldn't bring them back.
    EXPECT_EQ(
        nlohmann::json::parse(ReadAll(dir.path() / ReminderFile::kFileName))["reminders"].size(),
        0u);
}

TEST(DesktopServicesTest, ADamagedReminderFileIsReplacedNotFatal) {
    TempDir dir;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // reminder file is opened.
    std::ofstream(dir.path() / ReminderFile::kFileName) << "{not json";
    DataFolder files(dir.path());
    ManualClock clock;
    ReminderFile reminders(files, clock);
    EXPECT_TRUE(reminders.reminders().empty());
    // The next change after a damaged start writes a complete new file, which must parse and hold
    // just this reminder.
    reminders.Schedule(10.0, "t", "b", "i", "s", Color{});
    EXPECT_EQ(
        nlohmann::json::parse(ReadAll(dir.path() / ReminderFile::kFileName))["reminders"].size(),
        1u);
}

TEST(DesktopServicesTest, FilesNestedDeeperThanSixtyFourLevelsAreRefusedWithAShortReason) {
    // The brackets balance, so this is well-formed JSON and its depth is the only ground for
    // refusing it: 65,000 arrays inside an object, against a limit of 64.
    const std::string deep = "{\"x\": " + std::string(65'000, '[') + std::string(65'000, ']') + "}";
    TempDir dir;
    fs::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "video_player.json") << deep;
    std::ofstream(dir.path() / "scenes" / "config.json") << deep;
    DesktopVideoPlayer::Settings video;
    // LoadSettings returns the reason on failure and an empty optional on success, so having a
    // value here means that the file was refused.
    const auto videoError = DesktopVideoPlayer::LoadSettings(dir.path(), &video);
    ASSERT_TRUE(videoError.has_value());
    EXPECT_NE(videoError->find("nests deeper than 64 levels"), std::string::npos) << *videoError;
    CurlRemoteConfig::Settings remote;
    const auto remoteError = CurlRemoteConfig::LoadSettings(dir.path(), &remote);
    ASSERT_TRUE(remoteError.has_value());
    EXPECT_NE(remoteError->find("nests deeper than 64 levels"), std::string::npos) << *remoteError;

    // Here the deep value sits in a reminder's title. The constructor has no error to return, so
    // the refusal shows as an empty list, as with the damaged file above.
    std::ofstream(dir.path() / ReminderFile::kFileName) << R"({"reminders": [{"title": )" +
                                                               std::string(65'000, '[') +
                                                               std::string(65'000, ']') + "}]}";
    DataFolder files(dir.path());
    ManualClock clock;
    ReminderFile reminders(files, clock);
    EXPECT_TRUE(reminders.reminders().empty());
}

TEST(DesktopServicesTest, AnalyticsEventsAreAppendedToTheLog) {
    TempDir dir;
    DataFolder files(dir.path());
    ManualClock clock(LocalTime::FromUnixSeconds(1'800'000'000.0));
    // The three analytics classes share this log, so their lines end up in one file in the order
    // of the calls.
    EventLogFile log(files, clock);
    LogEngineAnalytics engine(log);
    LogSocialAnalytics social(log);
    LogAttributionAnalytics attribution(log);
    engine.LogEvent("UpgradeProfit1");
    social.Activate();
    attribution.SetDeveloperKey("Kq4TmYv8PrW2bLc6HdJx7N");
    attribution.Initialize("Kq4TmYv8PrW2bLc6HdJx7N", "AttributionAnalytics");
    const std::string stamp = clock.Now().ToIsoLocal();
    // The key has 22 characters: 18 are replaced by stars and the last four remain, enough to tell
    // keys apart in the log without giving them away.
    const std::string masked = std::string(18, '*') + "Jx7N";
    EXPECT_EQ(ReadAll(dir.path() / "analytics.log"),
              stamp + " engine UpgradeProfit1\n" + stamp + " social activate\n" + stamp +
                  " attribution developer key " + masked + "\n" + stamp +
                  " attribution initialize " + masked + " AttributionAnalytics\n");
}

// Puts a stand-in "xdg-open" first on PATH that writes each argument it got on its own line.
class UrlOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        script = dir.path() / "xdg-open";
        // The script writes next to itself, so the output lands in this test's folder. It
        // truncates the file on each run, so "args" describes the latest launch, and the file
        // exists only if the opener ran at all.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                 "\"$(dirname \"$0\")/args\"\n";
        ::chmod(script.c_str(), 0755);
        // The old PATH is kept behind the new entry because the script itself needs sh and dirname
        // from it. It belongs to the whole process, so TearDown puts it back for the tests that
        // follow.
        const char* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "";
        ::setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath.c_str(), 1); }
    TempDir dir;
    fs::path script;
    std::string oldPath;
};

TEST_F(UrlOpenerTest, TheAddressIsOneArgumentAndNeverReachesAShell) {
    XdgUrlOpener opener;
    // Spaces, a semicolon, a command substitution and backticks: a shell would split or expand
    // these. The script prints one line per argument, so getting the identical text back on a
    // single line shows that it arrived whole.
    const std::string url =
        "mailto:help@example.com?subject=Hi%20there&body=a; touch pwned $(id) `id`";
    ASSERT_TRUE(opener.Open(url));
    // The opener runs as a child process, so its output can be relied on only after this wait.
    opener.WaitForChildren();
    EXPECT_EQ(ReadAll(dir.path() / "args"), url + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST_F(UrlOpenerTest, OnlyMailAndWebAddressesAreOpened) {
    XdgUrlOpener opener;
    // A local file, a bare program path, a script address and something that reads as an option.
    // Open must return false and start nothing, which the absence of "args" confirms.
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "-h"}) {
        EXPECT_FALSE(opener.Open(url)) << url;
    }
    opener.WaitForChildren();
    EXPECT_FALSE(fs::exists(dir.path() / "args"));
    EXPECT_TRUE(opener.Open("https://example.com/quillow"));
    opener.WaitForChildren();
    EXPECT_EQ(ReadAll(dir.path() / "args"), "https://example.com/quillow\n");
    // The constructor can name another program. The address is acceptable here, so the false
    // result reports that the program couldn't be started.
    XdgUrlOpener missing("quillow-no-such-opener");
    EXPECT_FALSE(missing.Open("https://example.com"));
}

TEST_F(UrlOpenerTest, StoreAddressesOpenTheStoresWebPagesAndNothingElse) {
    XdgUrlOpener opener;
    DesktopAppStore store(opener);
    ASSERT_TRUE(store.OpenPage("market://details?id=" + store.ApplicationId()));
    opener.WaitForChildren();
    EXPECT_EQ(ReadAll(dir.path() / "args"),
              "https://play.google.com/store/apps/details?id=" + store.ApplicationId() + "\n");
    // Removed so that its absence at the end proves that none of the refused addresses was opened.
    fs::remove(dir.path() / "args");
    // Pairs of an address and its expected web page, where an empty page means refused. Web
    // addresses pass through unchanged. An id that is empty, contains a semicolon or space, or is
    // followed by another parameter is refused, as is a market address with an unknown part after
    // the slashes.
    const std::pair<const char*, const char*> pages[] = {
        {"market://search?q=pname:com.quillow.farm",
         "https://play.google.com/store/search?q=pname:com.quillow.farm"},
        {"https://example.com/rate", "https://example.com/rate"},
        {"market://details?id=", ""},
        {"market://details?id=a;b", ""},
        {"market://details?id=a b", ""},
        {"market://details?id=a&x=$(touch pwned)", ""},
        {"market://x?id=a", ""},
        {"file:///etc/passwd", ""},
    };
    for (const auto& [address, page] : pages) {
        EXPECT_EQ(DesktopAppStore::WebPage(address), page) << address;
        // Only refused addresses are tried with OpenPage. The accepted ones are checked by their
        // translation alone, so nothing should be launched in this loop.
        if (*page == '\0') {
            EXPECT_FALSE(store.OpenPage(address)) << address;
        }
    }
    opener.WaitForChildren();
    EXPECT_FALSE(fs::exists(dir.path() / "args"));
}

TEST_F(UrlOpenerTest, TheShareSheetOpensTheSavedScreenshotAsOneArgument) {
    XdgUrlOpener opener;
    DesktopShareSheet sheet(opener);
    const fs::path shot = dir.path() / "screen shot; $(touch pwned).png";
    std::ofstream(shot) << "png";
    // Only the picture's path reaches the opener; the message text doesn't appear among its
    // arguments. The file name contains a space and shell characters and still has to arrive as
    // one line.
    sheet.Share(shot.string(), "", "Look at my farm https://example.com/quillow");
    opener.WaitForChildren();
    EXPECT_EQ(ReadAll(dir.path() / "args"), shot.string() + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
    fs::remove(dir.path() / "args");
    // Only an existing file by its full path: nothing that could read as an option or a command.
    for (const std::string& path : {std::string("-h"), std::string("relative.png"),
                                    (dir.path() / "missing.png").string(), dir.path().string()}) {
        // Share returns nothing that is checked here, so a refusal is seen by "args" staying away.
        // The last path is an existing folder, which shows that existing isn't enough: it has to
        // be a file.
        sheet.Share(path, "", "text");
    }
    opener.WaitForChildren();
    EXPECT_FALSE(fs::exists(dir.path() / "args"));
}

TEST(DesktopAudioTest, EffectsOverlapMusicLoopsAndSourcesKeepTheirVolume) {
    DesktopAudio audio;
    audio.OpenDevice();  // the dummy driver, or none: both play on
    audio.WaitUntilReady();
    Mixer& mixer = audio.mixer();
    audio.PlayOneShot(0, "Collect", 1.0f);
    audio.PlayOneShot(0, "Collect", 1.0f);
    audio.PlayOneShot(0, "NoSuchClip", 1.0f);
    // The same clip twice gives two voices rather than restarting one, and the unknown name adds
    // none.
    EXPECT_EQ(mixer.ActiveVoices(), 2);
    audio.SetVolume(0, 0.25f);
    audio.SetMute(1, true);
    EXPECT_FLOAT_EQ(mixer.SourceVolume(0), 0.25f);
    EXPECT_TRUE(mixer.SourceMuted(1));
    audio.PlayLoop(1, DesktopAudio::kMusicClip, 0.3f);
    // Source 1 was muted before the loop began. Muting silences a source but doesn't stop it, so
    // the music still counts as playing.
    EXPECT_TRUE(mixer.IsMusicPlaying());
    audio.Pause(0);
    EXPECT_TRUE(mixer.SourcePaused(0));
    audio.Resume(0);
    audio.StopSource(0);
    // Stopping a source drops its effects at once, both voices here, without a block having to be
    // mixed first.
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_TRUE(mixer.IsMusicPlaying());  // the music is on its own source
    audio.StopSource(1);
    // Two channels of 4096 frames. Stopped music fades out instead of ending at once, and the fade
    // advances only as blocks are mixed, so the check that it has ended comes after one block.
    std::vector<float> block(2 * 4096);
    mixer.Mix(block.data(), 4096);  // the fade-out is mixed
    EXPECT_FALSE(mixer.IsMusicPlaying());
}

TEST(DesktopAudioTest, AllSeventeenEffectsAndTheMusicAreSynthesised) {
    DesktopAudio audio;
    // No device is opened in this test: the clips are synthesised whether or not there is anything
    // to play them on. The wait comes before the names are looked up.
    audio.WaitUntilReady();
    for (const char* name :
         {"OpenPanel", "ClosePanel", "ButtonClick", "OnLevelUp", "NotEnough", "BoosterActivated",
          "OnUpgrade", "OnFloorUnlocked", "OnGotMoneyFromTruck", "RateMePanelAppear",
          "GetCoinsReward", "OnVideoWatched", "AccelerationWorkers", "LoadBoxesToTruck", "Upgrade",
          "LvlUp", "Collect", DesktopAudio::kMusicClip}) {
        // A clip's id is zero or more, so a negative result stands for a name the mixer doesn't
        // know. A misspelt name would fail here, whereas PlayOneShot just plays nothing.
        EXPECT_GE(audio.mixer().ClipId(name), 0) << name;
    }
}

}  // namespace
}  // namespace quillow
