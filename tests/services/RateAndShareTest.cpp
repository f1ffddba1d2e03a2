/*
 * Plays through two flows of the running game: the rating prompt that opens on certain level-ups,
 * and the share offer that begins with a tap on a flying box. The rating tests raise the level,
 * answer the prompt and look at the stored answer and the links handed to the app store. The share
 * tests step simulated time through capture, offer, share and reward, each in a temporary data
 * folder of its own because the screenshot is written there. Several tests restart the game midway
 * to see what the stored preferences alone bring back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Income.h"
#include "core/NumberSystem.h"
#include "farm/Drone.h"
#include "farm/MoveDrone.h"
#include "helpers/WorldFixture.h"
#include "platform/Services.h"
#include "services/RateMe.h"
#include "services/Share.h"
#include "services/ShareReward.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;

class RateMeTest : public WorldFixture {
  protected:
    // The frame has to come before the test touches the game, so that start code has run. The
    // workers are switched off to keep their activity out of the flow.
    void Start() {
        Load(0);
        host.Frame();
        Find("Workers").SetActive(false);
    }
    // Raises the level by one and reports whether the rating prompt opened for it.
    bool Offered() {
        // Closed first, so that a prompt found open afterwards can only come from this level-up
        // and not from an earlier one.
        Find("PanelRateMe").SetActive(false);
        Lvl::In->SetLvl(1);
        host.Frame();
        // The level-up opens this panel too; it is closed so that it does not stay open during the
        // taps that follow.
        Find("PanelBonusLvlUp").SetActive(false);
        return Find("PanelRateMe").activeSelf();
    }
};

TEST_F(RateMeTest, OfferedOnEveryThirdLevelAndLaterAsksAgain) {
    Start();
    EXPECT_FALSE(host.prefs().HasKey("RatePressed")) << "a fresh install has no answer";
    std::vector<int> offeredAt;
    // The loop variable only counts eight level-ups. The recorded levels come from the game
    // itself, so the final list also proves that each call raised the level by exactly one.
    for (int level = 2; level <= 9; ++level) {
        if (Offered()) {
            offeredAt.push_back(Lvl::In->CurrentLvl);
            // Comparing with the number of offers so far checks that the sound plays once per
            // offer and not on the level-ups between them.
            EXPECT_EQ(CountSound("RateMePanelAppear"), static_cast<int>(offeredAt.size()));
            host.Tap(Find("PanelRateMe/Window/ButtonLater"));
            EXPECT_FALSE(Find("PanelRateMe").activeSelf());
        }
    }
    EXPECT_EQ(offeredAt, (std::vector<int>{3, 6, 9}));
    EXPECT_FALSE(host.prefs().HasKey("RatePressed")) << "later stores nothing";
}

// The levels are chosen so that an offer would be due if the answer were forgotten: a jump from 1
// to 3 opens the prompt, three single steps reach 6, and three more after the restart reach 9.
TEST_F(RateMeTest, RateOrNeverStopsTheOfferForGoodAcrossRestarts) {
    for (const char* answer : {"ButtonRate", "ButtonNever"}) {
        SCOPED_TRACE(answer);
        // Both answers run in the same test, so the stored answer and the recorded links of the
        // first round are cleared before the second one starts.
        host.prefs().DeleteAll();
        host.appStore.opened.clear();
        Restart();
        host.Frame();
        Find("Workers").SetActive(false);
        Lvl::In->SetLvl(2);
        host.Frame();
        ASSERT_TRUE(Find("PanelRateMe").activeSelf());
        Find("PanelBonusLvlUp").SetActive(false);
        host.Tap(Find(std::string("PanelRateMe/Window/") + answer));
        EXPECT_FALSE(Find("PanelRateMe").activeSelf());
        // Both buttons store the same 1, so the preference only says that the player answered; the
        // opened link is what tells rating from refusing.
        EXPECT_EQ(host.prefs().GetInt("RatePressed"), 1);
        const bool rated = std::string(answer) == "ButtonRate";
        EXPECT_EQ(host.appStore.opened,
                  rated ? std::vector<std::string>{"market://details?id=com.quillow.farm"}
                        : std::vector<std::string>{});
        EXPECT_FALSE(Offered());
        EXPECT_FALSE(Offered());
        EXPECT_FALSE(Offered()) << "not at level 6";
        Restart();
        host.Frame();
        Find("Workers").SetActive(false);
        // The restarted game can know this only from the stored preference.
        EXPECT_TRUE(RateMe::In->IsRateButtonPressedBefore());
        EXPECT_FALSE(Offered());
        EXPECT_FALSE(Offered());
        EXPECT_FALSE(Offered()) << "not at level 9 after a restart";
    }
}

TEST_F(RateMeTest, TheDeveloperLinksOpenTheirOwnAddresses) {
    Start();
    RateMe& rate = *RateMe::In;
    rate.OnClick_TestRateLink1();
    rate.OnClick_TestRateLink5();
    ASSERT_EQ(host.appStore.opened.size(), 2u);
    // The links are numbered from 1 and the array from 0, so link 1 is element 0 and link 5 is
    // element 4.
    EXPECT_EQ(host.appStore.opened[0], rate.testRateLinks[0]);
    EXPECT_EQ(host.appStore.opened[1], rate.testRateLinks[4]);
    // Equal addresses would collapse in the set, so a size of 5 shows that the links differ from
    // one another.
    EXPECT_EQ(std::set<std::string>(rate.testRateLinks.begin(), rate.testRateLinks.end()).size(),
              5u);
}

// mkdtemp writes the unique name over the six X characters, which is why it gets the string's own
// writable buffer and why the same string is returned. The caller has to remove the folder.
std::string MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillow-share-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    return pattern;
}

// Lets the folder be passed to the base class in a constructor's initialiser list, where the
// options cannot be filled in field by field.
HeadlessHost::Options WithDataFolder(const fs::path& dir) {
    HeadlessHost::Options options;
    options.dataDir = dir;
    return options;
}

// Gives each test its own data folder. The public constructor makes the folder and delegates, so
// that the one path reaches both the host options and dir_; making it in the body would be too
// late, since the base is built first. The destructor removes the folder with the overload that
// reports through an error code, so a failed removal does not throw out of a destructor.
class ShareTest : public WorldFixture {
  protected:
    ShareTest() : ShareTest(MakeTempFolder()) {}
    explicit ShareTest(const fs::path& dir) : WorldFixture(WithDataFolder(dir)), dir_(dir) {}
    ~ShareTest() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void Start() {
        Load(0);
        host.Frame();
        Find("Workers").SetActive(false);
    }
    Share& share() { return *Find("Share").GetComponent<Share>(); }
    GameObject& ShareBox() { return Find("DroneShare/Box"); }
    // Flies the share box and taps it once its flight is planned.
    void TapShareBox() {
        Drone& drone = *Find("DroneShare").GetComponent<Drone>();
        // Runs just past the time the drone has set, so that the box is due when the loop below
        // begins.
        host.RunSeconds(drone.time + 0.1);
        // Tapping has to wait until the flight is planned. The limit of 600 frames keeps a box
        // that never gets there from hanging the test.
        for (int i = 0; i < 600 && !ShareBox().GetComponent<MoveDrone>()->Planned(); ++i) {
            host.Frame();
        }
        ASSERT_TRUE(ShareBox().activeSelf());
        // The gift drone may be flying over it; its panel is not part of this flow.
        Find("DroneCoins/Box").SetActive(false);
        TapBoxInTheOpen(ShareBox());
    }
    fs::path screenshot() const { return dir_ / Share::kScreenshotFile; }
    fs::path dir_;
};

TEST_F(ShareTest, AShareCapturesOffersSharesAndPaysFiftySecondsOfIncomeOnce) {
    Start();
    // The reward is fifty seconds of this income: 50 * 2.0 = 100 coins, the figure expected in the
    // offer, the reward panel and the payout.
    game().offlineEarningsOneSecond = 2.0;
    const double before = game().coins;
    TapShareBox();
    EXPECT_FALSE(ShareBox().activeSelf());
    EXPECT_EQ(host.screenCapture.captures, 1) << "captured at the end of the tap's frame";
    ASSERT_TRUE(fs::exists(screenshot()));
    EXPECT_FALSE(Find("PanelShare").activeSelf());
    // 0.9 s is short of the one-second delay and the further 0.2 s passes it, so the two checks
    // pin the delay to between 0.9 and 1.1 s.
    host.RunSeconds(0.9);
    EXPECT_FALSE(Find("PanelShare").activeSelf());
    host.RunSeconds(0.2);
    ASSERT_TRUE(Find("PanelShare").activeSelf()) << "the offer comes a second after the capture";
    EXPECT_EQ(share().shareReward, 100.0);
    EXPECT_EQ(TextOf("PanelShare/Window/descriptionText"),
              "SHARE SCREENSHOT WITH FRIENDS AND GET  <color=#ffa500ff>" +
                  NumberSystem::Output(100.0) + " COINS</color> FOR FREE");
    const Image* shot = Find("PanelShare/Window/screenshotImg").GetComponent<Image>();
    ASSERT_NE(shot->picture, nullptr);
    EXPECT_EQ(shot->picture->width, host.screenCapture.width);
    EXPECT_EQ(shot->picture->height, host.screenCapture.height);

    host.Tap(Find("PanelShare/Window/ButtonShare"));
    EXPECT_FALSE(Find("PanelShare").activeSelf());
    ASSERT_EQ(host.shareSheet.shared.size(), 1u);
    EXPECT_EQ(fs::path(host.shareSheet.shared[0].filePath), screenshot());
    EXPECT_EQ(host.shareSheet.shared[0].subject, "");
    // The link follows the message directly, with no separator added.
    EXPECT_EQ(host.shareSheet.shared[0].text, share().MessageToShare + share().linkToPlayMarket);
    // Same method as for the offer: nothing after 4.9 s, the panel after 5.1 s.
    host.RunSeconds(4.9);
    EXPECT_FALSE(Find("PanelShareReward").activeSelf());
    host.RunSeconds(0.2);
    ASSERT_TRUE(Find("PanelShareReward").activeSelf()) << "the reward comes 5 s after the share";
    EXPECT_EQ(TextOf("PanelShareReward/Window/rewardText"), NumberSystem::Output(100.0));
    // Exact equality is possible because nothing else earns coins in these seconds, the workers
    // being off.
    EXPECT_EQ(game().coins, before) << "nothing is paid before the take control";

    host.Tap(Find("PanelShareReward/Window/ButtonGetReward"));
    EXPECT_FALSE(Find("PanelShareReward").activeSelf());
    EXPECT_EQ(game().coins, before + 100.0);
    EXPECT_EQ(host.prefs().GetInt("SharedBefore"), 1);
    EXPECT_EQ(CountSound("GetCoinsReward"), 1);
    const auto& events = host.engineAnalytics.events;
    EXPECT_EQ(std::count(events.begin(), events.end(), "Shared"), 1);
}

// Runs the complete flow once and then watches for the box, first in the same run and then after a
// restart, where only stored data can hold it back.
TEST_F(ShareTest, OnceRewardedTheShareBoxNoLongerComesNowOrAfterARestart) {
    Start();
    TapShareBox();
    // 1.1 s passes the one-second wait for the offer, and the 5.1 s below passes the five-second
    // wait for the reward.
    host.RunSeconds(1.1);
    host.Tap(Find("PanelShare/Window/ButtonShare"));
    host.RunSeconds(5.1);
    host.Tap(Find("PanelShareReward/Window/ButtonGetReward"));
    const float period = Find("DroneShare").GetComponent<Drone>()->frequency;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "this run" : "after a restart");
        if (run == 1) {
            Restart();
            host.Frame();
            Find("Workers").SetActive(false);
        }
        bool seen = false;
        // Watches for twice the drone's frequency value, converted to frames. The box is looked at
        // after each frame, so even a short appearance counts.
        for (int i = HeadlessHost::FramesFor(2.0 * period, host.frameSeconds()); i > 0; --i) {
            host.Frame();
            seen = seen || ShareBox().activeSelf();
        }
        EXPECT_FALSE(seen);
    }
}

TEST_F(ShareTest, ClosingTheOfferEndsTheFlowWithoutSharingOrPaying) {
    Start();
    TapShareBox();
    host.RunSeconds(1.1);
    host.Tap(Find("PanelShare/Window/Close"));
    // Twice the five seconds a reward would take, so a reward that was merely late would show up.
    host.RunSeconds(10.0);
    EXPECT_TRUE(host.shareSheet.shared.empty());
    EXPECT_FALSE(Find("PanelShareReward").activeSelf());
    EXPECT_FALSE(host.prefs().HasKey("SharedBefore"));
}

TEST_F(ShareTest, AFailedCaptureLeavesThePictureEmptyInsteadOfAnOlderScreenshot) {
    Start();
    // Plants a valid older picture at the screenshot's path, 2 x 2 pixels of 3 bytes = 12 bytes.
    // If the flow left it there, it would load and appear in the offer.
    std::ofstream(screenshot(), std::ios::binary)
        << EncodePng(RgbImage{2, 2, std::vector<uint8_t>(12, 9)});
    // A width of zero makes the host's capture fail.
    host.screenCapture.width = 0;
    TapShareBox();
    host.RunSeconds(1.1);
    ASSERT_TRUE(Find("PanelShare").activeSelf()) << "the offer is still shown";
    EXPECT_EQ(Find("PanelShare/Window/screenshotImg").GetComponent<Image>()->picture, nullptr);
    EXPECT_FALSE(Find("PanelShare/Window/screenshotImg").GetComponent<Image>()->enabled());
    EXPECT_FALSE(fs::exists(screenshot()));
}

TEST_F(ShareTest, LoadSpriteReadsAPngAndGivesNothingForAnyOtherFile) {
    const fs::path garbage = dir_ / "garbage.png";
    std::ofstream(garbage, std::ios::binary) << "not a picture";
    const fs::path empty = dir_ / "empty.png";
    // Opening the stream creates the file with no content. The temporary streams here close at the
    // end of their statement, so each file is complete before LoadSprite reads it.
    std::ofstream(empty, std::ios::binary).flush();
    // The five inputs are an empty path, a missing file, a file that is no PNG, a file of zero
    // bytes and a folder. Each must give null and not throw.
    for (const std::string& path : {std::string(), (dir_ / "missing.png").string(),
                                    garbage.string(), empty.string(), dir_.string()}) {
        EXPECT_EQ(Share::LoadSprite(path), nullptr) << path;
    }
    const fs::path good = dir_ / "good.png";
    // 3 x 2 pixels of 3 bytes = 18 bytes. PNG is lossless, so the pixels must come back unchanged.
    std::ofstream(good, std::ios::binary)
        << EncodePng(RgbImage{3, 2, std::vector<uint8_t>(18, 200)});
    const auto picture = Share::LoadSprite(good.string());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->pixels, std::vector<uint8_t>(18, 200));
}

}  // namespace
}  // namespace quillow
