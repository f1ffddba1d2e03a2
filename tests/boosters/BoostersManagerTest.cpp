/*
 * Checks how boosters are offered, taken and ended. BoostersManager counts its time up to a set
 * frequency, shows the button at its current index and switches itself off; when the offer lapses
 * or the effect ends, the button hides, the manager wakes and the index moves on by one, wrapping
 * after three. The tests drive this frame by frame through the host and shorten the timers where a
 * full cycle would take long. They also cover the truck booster, which is shown by hand, the
 * banner after a watched video, and the shuffle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ads/VideoFixture.h"
#include "boosters/BoosterTruckSpeed.h"
#include "boosters/InfoAnimationBooster.h"
#include "boosters/Mixing.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

// Adds shortcuts for the manager to the fixture that plays videos and offers boosters.
class BoostersManagerTest : public VideoFixture {
  protected:
    BoostersManager& manager() { return *BoostersManager::In; }
    // The booster whose button is shown, or null.
    GameObject* Shown() {
        // Returns the first active button, so a second one shown at the same time would go
        // unnoticed here.
        for (GameObject* o : manager().buttonsBoosters) {
            if (o->activeSelf()) {
                return o;
            }
        }
        return nullptr;
    }
    // Shortens every offer and effect so that cycles take seconds.
    void QuickBoosters(float window, float effect) {
        // The window limits an offer nobody takes; the effect time runs once a video has been
        // watched. Both are in seconds.
        for (GameObject* o : manager().buttonsBoosters) {
            TimerOf(*o).durationPossibleActivation = window;
            TimerOf(*o).effectDuration = effect;
        }
    }
};

TEST_F(BoostersManagerTest, TheRotationHoldsEachBoosterOnceAndMapsItsName) {
    // The order of the rotation is not fixed, so a sorted copy is compared and the manager's own
    // list stays as it is. The expected list follows the order of the enum's values.
    std::vector<BoosterType> sorted = manager().types;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<BoosterType>{BoosterType::Profit, BoosterType::Speed,
                                                BoosterType::Grow}));
    EXPECT_EQ(manager().objectsBoosters.at("Profit"), &Find("BoosterProfit"));
    EXPECT_EQ(manager().objectsBoosters.at("Speed"), &Find("BoosterSpeed"));
    EXPECT_EQ(manager().objectsBoosters.at("Grow"), &Find("BoosterGrow"));
    EXPECT_EQ(manager().currentIndexBooster, 0);
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(BoostersManagerTest, NoOfferAtLevelOneAndTheFirstComesOnTheFirstFrameAtLevelTwo) {
    // No harvest, so the level stays at 1 however long the farm runs.
    Find("Workers").SetActive(false);
    // Half-second frames cover the ten minutes in 1200 steps.
    host.SetFrameSeconds(0.5f);
    host.RunSeconds(600.0);
    EXPECT_EQ(Shown(), nullptr);
    // The wait is long over, which shows that the level alone is holding the offer back.
    EXPECT_GE(manager().time, manager().frequency);

    // With the time already due, the next frame has to bring the offer without a further wait.
    Lvl::In->CurrentLvl = 2;
    host.Frame();
    GameObject* shown = Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown,
              manager().objectsBoosters.at(std::string(BoosterTypeName(manager().types[0]))));
    // The manager rests while a button is up and its time is back at 0, so the next wait starts
    // from the beginning.
    EXPECT_FALSE(manager().enabled());
    EXPECT_FALSE(manager().readyForActivation);
    EXPECT_EQ(manager().time, 0.0f);
}

TEST_F(BoostersManagerTest, ThreeOffersInARowAreThreeDifferentBoostersAndRunningOutMovesOn) {
    QuickBoosters(1.0f, 1.0f);
    Lvl::In->CurrentLvl = 2;
    host.SetFrameSeconds(0.25f);
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Collects the buttons of one pass; a set drops repeats, so a size of 3 at the end proves
        // three different boosters whatever their order.
        std::set<GameObject*> offered;
        for (int offer = 0; offer < 3; ++offer) {
            GameObject* shown = nullptr;
            // At 0.25 s a frame, 400 frames allow 100 s for an offer to come; the bound keeps a
            // missing one from hanging the test.
            for (int i = 0; i < 400 && shown == nullptr; ++i) {
                host.Frame();
                shown = Shown();
            }
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(manager().currentIndexBooster, offer);
            offered.insert(shown);
            // The offer runs out untaken; the manager resumes one booster further on.
            while (shown->activeSelf()) {
                host.Frame();
            }
            EXPECT_TRUE(manager().enabled());
            // After the third offer (2 + 1) % 3 gives 0, so each cycle starts at the front again.
            EXPECT_EQ(manager().currentIndexBooster, (offer + 1) % 3);
        }
        EXPECT_EQ(offered.size(), 3u) << "cycle " << cycle;
    }
}

TEST_F(BoostersManagerTest, ATakenOfferMovesTheRotationOnWhenItsEffectEnds) {
    // The offer stays open for 20 s, far longer than the 2 s effect, so it is the effect's end
    // that is seen to move the rotation.
    QuickBoosters(20.0f, 2.0f);
    GameObject& booster = OfferNextBooster();
    Watch(VideoOutcome::Watched, *booster.Find("Face"));
    EXPECT_FALSE(manager().enabled());
    // Taking the offer does not advance the index; that waits until the effect is over.
    EXPECT_EQ(manager().currentIndexBooster, 0);
    host.RunSeconds(2.0);
    EXPECT_FALSE(booster.activeSelf());
    EXPECT_TRUE(manager().enabled());
    EXPECT_EQ(manager().currentIndexBooster, 1);
}

TEST_F(BoostersManagerTest, EachBoostStacksOnTheStateAndUnwindsWhenItsEffectEnds) {
    const struct {
        const char* booster;
        const char* event;
    } kinds[] = {
        {"BoosterProfit", "ProfitBooster_VideoWatched"},
        {"BoosterSpeed", "SpeedBooster_VideoWatched"},
        {"BoosterGrow", "GrowBooster_VideoWatched"},
    };
    QuickBoosters(20.0f, 2.0f);
    // Each boost gets a known starting value, so that an effect that adds can be told from one
    // that overwrites: profit goes from 2 to 3, speed from 0 to 0.1 and growth from 1 to 2.
    game().ProfitBoost = 2.0;
    game().SpeedBoost = 0.0f;
    game().GrowBoost = 1.0f;
    // Three offers in a row bring each booster once, in an order not known beforehand, so the
    // expected values are chosen by the button's name. The two boosts that do not belong to it
    // must stay at their starting values.
    for (int i = 0; i < 3; ++i) {
        GameObject& booster = OfferNextBooster();
        Watch(VideoOutcome::Watched, *booster.Find("Face"));
        const std::string name = booster.name;
        SCOPED_TRACE(name);
        EXPECT_EQ(game().ProfitBoost, name == "BoosterProfit" ? 3.0 : 2.0);
        EXPECT_EQ(game().SpeedBoost, name == "BoosterSpeed" ? 0.1f : 0.0f);
        EXPECT_EQ(game().GrowBoost, name == "BoosterGrow" ? 2.0f : 1.0f);
        // Relies on the offered button being one of the three in the table, since the result is
        // used without a check.
        const auto* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                        [&](const auto& k) { return name == k.booster; });
        EXPECT_EQ(CountEvent(kind->event), 1);
        EXPECT_TRUE(booster.Find("Fireworks")->activeSelf());
        EXPECT_TRUE(booster.Find("Fireworks")->GetComponent<ParticleSystem>()->isPlaying);
        // Half a second more than the effect lasts, after which all three values must be back
        // where they began.
        host.RunSeconds(2.5);
        EXPECT_EQ(game().ProfitBoost, 2.0);
        EXPECT_EQ(game().SpeedBoost, 0.0f);
        EXPECT_EQ(game().GrowBoost, 1.0f);
    }
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Boost Consumed"), 3.0);
}

// Unlike the three boosters in the rotation, the truck overwrites the speed: 0.3 becomes 2, and
// the end leaves 1, not the earlier 0.3.
TEST_F(BoostersManagerTest, TheTruckBoosterSetsTheSpeedToTwoAndLeavesItAtOne) {
    game().SpeedBoost = 0.3f;
    GameObject& truck = Find("BoosterTruck");
    TimerOf(truck).effectDuration = 1.0f;
    // The truck is not among the manager's types, so the test shows its button itself.
    truck.SetActive(true);
    Watch(VideoOutcome::Watched, *truck.Find("Face"));
    EXPECT_EQ(game().SpeedBoost, 2.0f);
    Animator& spin = *truck.GetComponent<BoosterTruckSpeed>()->carWheelsAnim;
    Image& wheels = *spin.gameObject->GetComponent<Image>();
    EXPECT_TRUE(spin.enabled());
    EXPECT_TRUE(wheels.enabled());
    EXPECT_EQ(CountEvent("VideoBoosterUsedTruckDeliveryTime"), 1);
    host.RunSeconds(1.5);
    EXPECT_EQ(game().SpeedBoost, 1.0f);
    EXPECT_FALSE(wheels.enabled());
    EXPECT_FALSE(spin.enabled());
    EXPECT_FALSE(truck.activeSelf());
}

// The tap is stepped by hand up to the frame on which the banner appears, because the times below
// are measured from there: in place by 0.55 s, still shown at 1.55 s and gone by 2.15 s.
TEST_F(BoostersManagerTest, TheBannerSlidesInRestsAndLeavesInAboutTwoSeconds) {
    GameObject& booster = OfferNextBooster();
    InfoAnimationBooster& banner = *InfoAnimationBooster::In;
    host.ads.outcome = VideoOutcome::Watched;
    host.Tap(*booster.Find("Face"));
    while (!banner.Background->gameObject->activeSelf()) {
        // Once no video events are left the banner can no longer be triggered, so the loop stops
        // instead of running on.
        ASSERT_TRUE(host.ads.HasPendingEvents());
        host.Frame();
    }
    // The banner's table is indexed by the booster's type, not by its place in the rotation.
    const BoosterType type = manager().types.at(static_cast<size_t>(manager().currentIndexBooster));
    EXPECT_EQ(banner.textLeft->text, banner.typeBooster.at(static_cast<size_t>(type)).textLeft);
    EXPECT_EQ(banner.iconBooster->GetComponent<Image>()->sprite,
              banner.typeBooster.at(static_cast<size_t>(type)).imageBooster);
    host.RunSeconds(0.55);
    EXPECT_NEAR(banner.textLeftAnim->localPosition.x, -70.0f, 1e-3f);
    EXPECT_NEAR(banner.textRightAnim->localPosition.x, -70.0f, 1e-3f);
    EXPECT_NEAR(banner.iconBooster->localScale.x, 1.0f, 1e-3f);
    EXPECT_TRUE(banner.ray->activeSelf());
    host.RunSeconds(1.0);
    EXPECT_TRUE(banner.Background->gameObject->activeSelf());
    host.RunSeconds(0.6);
    EXPECT_FALSE(banner.Background->gameObject->activeSelf());
    EXPECT_FALSE(banner.ray->activeSelf());
    EXPECT_EQ(banner.ray->localScale.x, 1.0f);
    EXPECT_NEAR(banner.textLeftAnim->localPosition.x, -400.0f, 1e-3f);
    EXPECT_NEAR(banner.textRightAnim->localPosition.x, 400.0f, 1e-3f);
}

// Three items have 3! = 6 orders, and with 300 shuffles each should turn up about 50 times. The
// fixed seed gives the same result on every run. Empty and single lists must come back unchanged.
TEST(MixingTest, ShufflesReachEveryOrderAndLeaveShortListsAlone) {
    Random source(7);
    std::vector<int> empty;
    Mixing::Shuffle(empty, source);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{4};
    Mixing::Shuffle(one, source);
    EXPECT_EQ(one, std::vector<int>{4});
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 300; ++i) {
        std::vector<int> list{0, 1, 2};
        Mixing::Shuffle(list, source);
        orders.insert(list);
    }
    EXPECT_EQ(orders.size(), 6u);
}

}  // namespace
}  // namespace quillow
