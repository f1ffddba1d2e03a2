/*
 * Runs the coin and share drones in world 0 and checks when their boxes fly, where they go and
 * what a tap on one leads to. A drone's countdown shows its box, MoveDrone plans a flight while
 * the box cannot be tapped, and a tap on the planned coin box hides it and opens the gift panel,
 * which hands the amount on to the reward panel. The two drones share the screen, so one box waits
 * while the other is out, and an open or pending panel blocks a tap. Tests therefore wait for
 * Planned before they tap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Income.h"
#include "core/NumberSystem.h"
#include "farm/Drone.h"
#include "farm/MoveDrone.h"
#include "helpers/WorldFixture.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/UIManager.h"
#include "platform/headless/FakeServices.h"

namespace quillow {
namespace {

// The coin drone's period in the world scenes (data/scenes/drone.json, coinsFrequency).
constexpr double kCoinsPeriod = 120.0;

class DroneTest : public WorldFixture {
  protected:
    // Switching off the Workers object stops the workers from collecting, which would otherwise
    // change the income rate that the gift is computed from.
    void Start() {
        Load(0);
        host.Frame();
        // Nothing else opens a panel or changes the income rate meanwhile.
        Find("Workers").SetActive(false);
    }
    GameObject& Box(const std::string& drone = "DroneCoins") { return Find(drone + "/Box"); }
    MoveDrone& Move(const std::string& drone = "DroneCoins") {
        return *Box(drone).GetComponent<MoveDrone>();
    }
    // Game time at each frame on which the box was shown anew, over `seconds`.
    std::vector<double> Launches(double seconds, bool tapEach,
                                 const std::string& drone = "DroneCoins") {
        std::vector<double> at;
        // Starting from the present state means that a box already out is not counted as a launch;
        // just a change from hidden to shown is.
        bool was = Box(drone).activeSelf();
        for (int i = HeadlessHost::FramesFor(seconds, host.frameSeconds()); i > 0; --i) {
            host.Frame();
            const bool now = Box(drone).activeSelf();
            if (now && !was) {
                at.push_back(host.engine().time().timeSinceLevelLoad);
            }
            // The box's button is off until the flight is planned, so an earlier tap would be
            // lost. The panel that the tap opens is closed directly, because an open panel would
            // make the next box refuse its tap.
            if (tapEach && now && Move(drone).Planned()) {
                TapBoxInTheOpen(Box(drone));
                Find("PanelDron").SetActive(false);
            }
            // Read again instead of copied from now, because the tap above may have hidden the
            // box; a relaunch on the very next frame then still counts.
            was = Box(drone).activeSelf();
        }
        return at;
    }
    // Flies the coin box, then taps it once its flight is planned.
    void TapCoinBox() {
        // The wait is whatever is left on the coin drone's countdown plus 0.1 s for planning. The
        // checks below are ASSERTs in a helper, so a failure leaves the helper and the calling
        // test runs on.
        host.RunSeconds(Drone::In->time + 0.1);
        ASSERT_TRUE(Box().activeSelf());
        ASSERT_TRUE(Move().Planned());
        TapBoxInTheOpen(Box());
    }
};

TEST_F(DroneTest, TheCoinBoxLaunchesEveryPeriodWhetherTappedOrNot) {
    for (const bool tap : {false, true}) {
        SCOPED_TRACE(tap ? "tapped" : "left to fly");
        Restart();
        host.Frame();
        Find("Workers").SetActive(false);
        // A window of 361 s holds the launches due at 120, 240 and 360 s. Tapping a box must
        // neither delay nor hasten the following one.
        const std::vector<double> launches = Launches(3 * kCoinsPeriod + 1.0, tap);
        ASSERT_EQ(launches.size(), 3u);
        for (size_t i = 0; i < launches.size(); ++i) {
            EXPECT_NEAR(launches[i], kCoinsPeriod * static_cast<double>(i + 1), 0.05);
        }
    }
}

TEST_F(DroneTest, AFlightStartsNearAnEdgeEndsFarAwayAndHidesAfter24Seconds) {
    Start();
    // Stops half a second short of the first launch, so the loop below catches the frame on which
    // the box appears and reads its start position there.
    host.RunSeconds(kCoinsPeriod - 0.5);
    for (int flight = 0; flight < 5; ++flight) {
        SCOPED_TRACE("flight " + std::to_string(flight));
        while (!Box().activeSelf()) {
            host.Frame();
        }
        const Vec2 start = Box().localPosition;
        const Vec2 area = Move().FlightArea;
        // With these numbers the area is about 514 by 839 units, so a flight starts at a height of
        // about 764 above or below the centre.
        EXPECT_FLOAT_EQ(area.x, 1080.0f / 2.1f);
        EXPECT_FLOAT_EQ(area.y, 1920.0f / 2.1f - 75.0f);
        EXPECT_FLOAT_EQ(std::abs(start.y), area.y - 75.0f);
        EXPECT_GE(std::abs(start.x), 200.0f);
        EXPECT_LE(std::abs(start.x), 400.0f);
        // Planning can take several frames, and endPos is read once it has finished.
        while (!Move().Planned()) {
            EXPECT_FALSE(Box().GetComponent<Button>()->enabled()) << "not tappable while planning";
            host.Frame();
        }
        const Vec2 end = Move().endPos;
        EXPECT_GE(Distance(start, end), 700.0f);
        // The two waits bracket the flight time: still out after 23.9 s, gone after 24.1 s.
        host.RunSeconds(23.9);
        EXPECT_TRUE(Box().activeSelf());
        host.RunSeconds(0.2);
        EXPECT_FALSE(Box().activeSelf());
        EXPECT_EQ(Box().localPosition, end);
        // 24.1 s have passed since planning ended and 95.5 s more make 119.6 s, which stops just
        // short of the next launch at 120 s.
        host.RunSeconds(kCoinsPeriod - 24.5);
    }
}

TEST_F(DroneTest, WithNoRoomForALongFlightThePlanningGoesOnAndTheBoxStaysHidden) {
    Start();
    host.RunSeconds(1.0);
    // Set well before the first launch at 120 s. An area this small offers no end point 700 units
    // away from the start.
    Move().FlightArea = {100.0f, 100.0f};
    host.RunSeconds(180.0);
    ASSERT_TRUE(Box().activeSelf());
    host.Frames(600);
    EXPECT_FALSE(Move().Planned());
    // The box object is active while its image is off, so activeSelf alone does not tell whether a
    // player can see the box.
    EXPECT_FALSE(Box().GetComponent<Image>()->enabled());
}

TEST_F(DroneTest, TheGiftIs300SecondsOfTheOfflineRateThreeTimesAfterAVideo) {
    Start();
    // 12 a second for 300 s gives 3600, and the video button offers three times that, 10800.
    game().offlineEarningsOneSecond = 12.0;
    TapCoinBox();
    EXPECT_FALSE(Box().activeSelf()) << "a tap hides the box";
    EXPECT_TRUE(Find("PanelDron").activeSelf());
    EXPECT_EQ(Drone::In->rewardCoins, 3600.0);
    EXPECT_EQ(TextOf("PanelDron/Window/buttonFreeCollect/FreeButton"), NumberSystem::Output(3600));
    EXPECT_EQ(TextOf("PanelDron/Window/buttonAdsCollect/AdsButton"), NumberSystem::Output(10800));

    host.Tap(Find("PanelDron/Window/buttonFreeCollect"));
    EXPECT_FALSE(Find("PanelDron").activeSelf());
    EXPECT_TRUE(Find("PanelReward").activeSelf());
    EXPECT_EQ(game().rewardPanel->rewardCoins, 3600.0);
}

// A rate of zero is a valid state: the box still flies and opens the panel, and both buttons show
// a formatted zero.
TEST_F(DroneTest, WithNoCropCollectedTheGiftIsZero) {
    Start();
    game().offlineEarningsOneSecond = 0.0;
    TapCoinBox();
    EXPECT_EQ(TextOf("PanelDron/Window/buttonFreeCollect/FreeButton"), NumberSystem::Output(0));
    EXPECT_EQ(TextOf("PanelDron/Window/buttonAdsCollect/AdsButton"), NumberSystem::Output(0));
}

// A reward that arrives after the video was closed counts as watched: it pays 3000 and sends the
// event. The two other unwatched outcomes fall back to the plain 1000 and send none.
TEST_F(DroneTest, TheVideoPaysThreeTimesAndAClosedOrFailedVideoStillPaysTheGift) {
    struct Case {
        VideoOutcome outcome;
        double paid;
        bool event;
    };
    for (const Case& c :
         {Case{VideoOutcome::Watched, 3000.0, true}, Case{VideoOutcome::Closed, 1000.0, false},
          Case{VideoOutcome::Failed, 1000.0, false},
          Case{VideoOutcome::ClosedThenRewarded, 3000.0, true}}) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        Restart();
        host.Frame();
        Find("Workers").SetActive(false);
        // The host and its event list live on across the cases, so an event from the previous case
        // would spoil the count below.
        host.engineAnalytics.events.clear();
        // The rate is chosen so that 300 s of it make 1000. A third is not exact in binary, hence
        // the tolerance on the amount paid.
        game().offlineEarningsOneSecond = 1000.0 / 300.0;
        TapCoinBox();
        host.ads.outcome = c.outcome;
        host.Tap(Find("PanelDron/Window/buttonAdsCollect"));
        // Ad callbacks are delivered as frames run. The limit of 100 keeps an event that stays
        // pending from hanging the test.
        for (int i = 0; i < 100 && host.ads.HasPendingEvents(); ++i) {
            host.Frame();
        }
        host.RunSeconds(1.0);
        EXPECT_FALSE(Find("PanelDron").activeSelf());
        EXPECT_TRUE(Find("PanelReward").activeSelf());
        EXPECT_NEAR(game().rewardPanel->rewardCoins, c.paid, 1e-9);
        const auto& events = host.engineAnalytics.events;
        EXPECT_EQ(std::count(events.begin(), events.end(), "VideoDronCoins"), c.event ? 1 : 0);
    }
}

TEST_F(DroneTest, TheShareBoxStopsOnceSharedButTheCoinBoxKeepsComing) {
    // The fresh case has to come first: the preference survives Restart and nothing in the loop
    // removes it.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared before" : "fresh install");
        if (shared) {
            host.prefs().SetInt("SharedBefore", 1);
        }
        Restart();
        host.Frame();
        Find("Workers").SetActive(false);
        const float period = Find("DroneShare").GetComponent<Drone>()->frequency;
        std::vector<double> coins;
        std::vector<double> share;
        bool coinWas = false;
        bool shareWas = false;
        // Both boxes are watched in the same run, each with its own previous state, since Launches
        // follows one box at a time.
        for (int i = HeadlessHost::FramesFor(period + 1.0, host.frameSeconds()); i > 0; --i) {
            host.Frame();
            const bool coinNow = Box().activeSelf();
            const bool shareNow = Box("DroneShare").activeSelf();
            if (coinNow && !coinWas) {
                coins.push_back(host.engine().time().timeSinceLevelLoad);
            }
            if (shareNow && !shareWas) {
                share.push_back(host.engine().time().timeSinceLevelLoad);
            }
            coinWas = coinNow;
            shareWas = shareNow;
        }
        // The cast drops the fraction, so a period of 250 s, for instance, would call for two coin
        // launches.
        EXPECT_EQ(coins.size(), static_cast<size_t>(period / kCoinsPeriod));
        EXPECT_EQ(share.size(), shared ? 0u : 1u);
    }
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

class DroneTapTest : public DroneTest {
  protected:
    Drone& ShareDrone() { return *Find("DroneShare").GetComponent<Drone>(); }
    // Flies the coin box and keeps it over `control` for the next tap.
    void CoinBoxOver(const GameObject& control) {
        host.RunSeconds(Drone::In->time + 0.1);
        for (int i = 0; i < 600 && !Move().Planned(); ++i) {
            host.Frame();
        }
        ASSERT_TRUE(Move().Planned());
        // A world position is copied into a local one, which match while the box's parent adds no
        // offset or scale. It happens after planning and with no frame following here, since
        // flight would move the box away again.
        Box().localPosition = control.position();
    }
    int OpenPanels() {
        int open = 0;
        for (const GameObject* panel : UIManager::In->panels) {
            // Counts a panel as open when its parents are active too, so one switched on inside a
            // hidden parent does not count.
            open += panel->activeInHierarchy() ? 1 : 0;
        }
        return open;
    }
};

TEST_F(DroneTapTest, ATapOnAControlUnderAFlyingBoxGoesToTheControl) {
    Start();
    // Enough coins that the card can be bought; otherwise a tap that reached it would change
    // nothing and look like one the box had taken.
    Income::In->ChangeCoins(1e6);
    CoinBoxOver(Control("FIELD"));
    host.Tap(Control("FIELD"));
    EXPECT_EQ(Track("FIELD").CurrentUpdate, 1) << "the card under the box buys";
    EXPECT_FALSE(Find("PanelDron").activeSelf());
    EXPECT_TRUE(Box().activeSelf()) << "the box flies on";

    // Placed again because the box kept flying during the first tap. This half covers a button
    // that opens a panel instead of a card that buys.
    Box().localPosition = Find("ButtonWorlds").position();
    host.Tap(Find("ButtonWorlds"));
    EXPECT_TRUE(Find("PanelWorlds").activeSelf());
    EXPECT_FALSE(Find("PanelDron").activeSelf());
}

TEST_F(DroneTapTest, TwoBoxesNeverFlyTogetherTheLaterWaitsForTheFirstToEnd) {
    struct Case {
        float coinsDue;
        float shareDue;
    };
    // Due in the same frame, the share box due during the coin box's flight, and the other way.
    for (const Case& c : {Case{10.0f, 10.0f}, Case{10.0f, 15.0f}, Case{15.0f, 10.0f}}) {
        SCOPED_TRACE(std::to_string(c.coinsDue) + " / " + std::to_string(c.shareDue));
        Restart();
        host.Frame();
        Find("Workers").SetActive(false);
        Drone::In->time = c.coinsDue;
        ShareDrone().time = c.shareDue;
        // On a tie the coin drone goes first, so the case 10 / 10 expects the share box to be the
        // one that waits.
        const std::string first = c.coinsDue <= c.shareDue ? "DroneCoins" : "DroneShare";
        const std::string later = first == "DroneCoins" ? "DroneShare" : "DroneCoins";
        bool together = false;
        bool firstWas = false;
        bool laterWas = false;
        double firstEnded = -1.0;
        double laterStarted = -1.0;
        // 70 s is long enough for both: a coin box due at 10 s ends at about 34 s, and the other
        // one starts then.
        for (int i = HeadlessHost::FramesFor(70.0, host.frameSeconds()); i > 0; --i) {
            host.Frame();
            const double now = host.engine().time().timeSinceLevelLoad;
            const bool firstNow = Box(first).activeSelf();
            const bool laterNow = Box(later).activeSelf();
            together = together || (firstNow && laterNow);
            // The negative value means not seen yet, so just the first ending is kept, and
            // likewise the first start below.
            if (firstWas && !firstNow && firstEnded < 0.0) {
                firstEnded = now;
            }
            if (laterNow && !laterWas && laterStarted < 0.0) {
                laterStarted = now;
            }
            firstWas = firstNow;
            laterWas = laterNow;
        }
        EXPECT_FALSE(together);
        const float start = std::min(c.coinsDue, c.shareDue);
        EXPECT_NEAR(firstEnded, start + Move(first).duration, 0.2);
        EXPECT_NEAR(laterStarted, firstEnded, 0.05) << "the later box goes once the first ends";
        // Each drone's own timer ran on meanwhile.
        const Drone& waited = *Find(later).GetComponent<Drone>();
        // The countdown refills when the drone falls due, not when its box finally leaves. With 10
        // / 15 the share drone has frequency - 55 left at 70 s; a refill at its late start, about
        // 34 s, would leave frequency - 36.
        EXPECT_NEAR(waited.time, waited.frequency - (70.0f - std::max(c.coinsDue, c.shareDue)),
                    0.1);
    }
}

TEST_F(DroneTapTest, NoBoxOpensASecondModalPanel) {
    Start();
    game().offlineEarningsOneSecond = 5.0;
    ShareDrone().time = 1.0f;
    host.RunSeconds(1.5);
    for (int i = 0; i < 600 && !Move("DroneShare").Planned(); ++i) {
        host.Frame();
    }
    ASSERT_TRUE(Move("DroneShare").Planned());
    // Makes the coin drone due within the next two frames, while the share box is still out.
    Drone::In->time = 0.01f;
    host.Frames(2);
    EXPECT_FALSE(Box().activeSelf()) << "the coin box waits for the share box";
    TapBoxInTheOpen(Box("DroneShare"));
    EXPECT_FALSE(Box("DroneShare").activeSelf());
    host.Frame();
    EXPECT_TRUE(Box().activeSelf()) << "the coin box goes once the share box is taken";
    for (int i = 0; i < 600 && !Move().Planned(); ++i) {
        host.Frame();
    }
    ASSERT_TRUE(Move().Planned());

    // The share offer is on its way: the coin box takes no tap.
    TapBoxInTheOpen(Box());
    EXPECT_FALSE(Find("PanelDron").activeSelf());
    EXPECT_TRUE(Box().activeSelf());
    host.RunSeconds(1.5);
    ASSERT_TRUE(Find("PanelShare").activeSelf());

    // Over an open panel neither.
    TapBoxInTheOpen(Box());
    EXPECT_FALSE(Find("PanelDron").activeSelf());
    EXPECT_EQ(OpenPanels(), 1);
    // Click calls the button without any pointer hit, so the refusal has to come from the box's
    // own handling and not from the panel lying over it.
    Box().GetComponent<Button>()->Click();
    EXPECT_FALSE(Find("PanelDron").activeSelf()) << "not even through the box's own control";
    EXPECT_EQ(OpenPanels(), 1);
}

}  // namespace
}  // namespace quillow
