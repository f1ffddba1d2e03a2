/*
 * Builds small scenes of farm scenery on a headless host and checks, frame by frame, how their
 * components move, turn and react. Most tests pass a builder function to the fixture, which
 * registers it as a scene and loads it; the test then often places objects by hand just short of
 * an event and steps one frame to trigger it. The expected distances follow from the fixed frame
 * time, so changing that time changes the numbers in the checks. The last test loads a full world
 * instead, to watch the truck, its booster, the wheels and the cargo act together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "boosters/BoosterTruckSpeed.h"
#include "farm/Bubble.h"
#include "farm/Butterfly.h"
#include "farm/Clouds.h"
#include "farm/FallingPictures.h"
#include "farm/FollowTruck.h"
#include "farm/RotateAnimation.h"
#include "farm/TruckDrive.h"
#include "helpers/WorldFixture.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

// A bare scene made by `build`, loaded and run for its first frame.
class SceneryTest : public ::testing::Test {
  protected:
    // Makes a new host on every call, so a test that builds twice starts the second scene on a
    // fresh engine. The assignment destroys the previous host, and references taken from its scene
    // must not be used afterwards. Tests read values such as endPos straight after this call, so
    // the components must have started by the time it returns.
    void Build(std::function<void(Scene&)> build, float frameSeconds = 0.1f) {
        HeadlessHost::Options options;
        options.frameSeconds = frameSeconds;
        host = std::make_unique<HeadlessHost>(std::move(options));
        host->engine().RegisterScene("Scenery", std::move(build));
        host->engine().LoadScene("Scenery");
    }
    // The result is dereferenced directly, so the path must name an object that the builder
    // created.
    GameObject& Find(const std::string& path) { return *host->engine().scene()->Find(path); }

    // Empty until Build runs, which therefore has to come before Find or any frame.
    std::unique_ptr<HeadlessHost> host;
};

TEST_F(SceneryTest, ButterfliesStartAheadOfTheirPlaceAndDriftToTheMirrorAcrossTheVerticalAxis) {
    Build([](Scene& s) {
        GameObject* group = s.CreateObject("Group");
        auto* butterflies = group->AddComponent<Butterfly>();
        // With 0.1 s frames this is a step of 10 units a frame.
        butterflies->speed = 100;
        // The second x has a fraction so that the truncation of the start shows: 12.7 must give
        // starts from 12 up, not from 12.7.
        for (Vec2 p : {Vec2{300.0f, 50.0f}, Vec2{12.7f, -20.0f}}) {
            GameObject* o = s.CreateObject("B", group);
            o->localPosition = p;
            butterflies->сlouds.push_back(o->AddComponent<Image>());
        }
    });
    auto& butterflies = *Find("Group").GetComponent<Butterfly>();
    // Only x changes sign; y is kept, so the drift is level.
    EXPECT_EQ(butterflies.endPos[0], (Vec2{-300.0f, 50.0f}));
    EXPECT_EQ(butterflies.startPos[1], (Vec2{12.7f, -20.0f}));
    // Gathers the horizontal scale after each start. Over 80 samples both the plain and the
    // mirrored picture must turn up, and no other scale.
    std::set<float> facings;
    for (int round = 0; round < 40; ++round) {
        for (size_t i = 0; i < 2; ++i) {
            const Vec2 at = butterflies.сlouds[i]->gameObject->localPosition;
            const float base = i == 0 ? 300.0f : 12.0f;
            // Whole-number starts: the placed x truncated, plus 0 to 399.
            EXPECT_GE(at.x, base);
            EXPECT_LE(at.x, base + 399.0f);
            EXPECT_EQ(at.x, std::trunc(at.x));
            EXPECT_EQ(at.y, butterflies.startPos[i].y);
            facings.insert(butterflies.сlouds[i]->gameObject->localScale.x);
            // One step short of the target: the next frame lands on it and starts over.
            butterflies.сlouds[i]->gameObject->localPosition =
                butterflies.endPos[i] + Vec2{1.0f, 0.0f};
        }
        host->Frame();
    }
    EXPECT_EQ(facings, (std::set<float>{-1.0f, 1.0f}));

    // The drift lands on the target and starts over near the start.
    GameObject& first = *butterflies.сlouds[0]->gameObject;
    // The target is at -300, one unit away and less than a 10-unit step, so this frame has to end
    // in a restart and not in an overshoot to -309.
    first.localPosition = {-299.0f, 50.0f};
    host->Frame();
    EXPECT_GE(first.localPosition.x, 300.0f);
    // Far from the target, a frame is a plain step: 100 - 100 x 0.1 = 90.
    first.localPosition = {100.0f, 50.0f};
    host->Frame();
    EXPECT_EQ(first.localPosition, (Vec2{90.0f, 50.0f}));
}

TEST_F(SceneryTest, CloudsStartDownAndLeftByOneOffsetAndDriftThroughTheOrigin) {
    Build([](Scene& s) {
        GameObject* group = s.CreateObject("Sky");
        auto* clouds = group->AddComponent<Clouds>();
        // A step of 1 unit a frame at 0.1 s.
        clouds->speed = 10;
        clouds->typesClouds = {"a", "b", "c"};
        GameObject* o = s.CreateObject("C", group);
        o->localPosition = {300.0f, 50.0f};
        clouds->сlouds.push_back(o->AddComponent<Image>());
    });
    auto& clouds = *Find("Sky").GetComponent<Clouds>();
    // Both coordinates change sign, unlike the butterflies' targets, so the line from the placed
    // position to the target crosses the origin.
    EXPECT_EQ(clouds.endPos[0], (Vec2{-300.0f, -50.0f}));
    std::set<std::string> pictures;
    for (int round = 0; round < 60; ++round) {
        const GameObject& o = *clouds.сlouds[0]->gameObject;
        // Recovers the random offset from x so that y can be checked against the same number. An
        // offset of 120, for example, puts the cloud at (180, -70).
        const float a = 300.0f - o.localPosition.x;
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, 399.0f);
        EXPECT_EQ(o.localPosition.y, 50.0f - a);
        // The turn is a whole number of degrees from 0 to 359.
        EXPECT_EQ(o.localRotation, std::trunc(o.localRotation));
        EXPECT_GE(o.localRotation, 0.0f);
        EXPECT_LT(o.localRotation, 360.0f);
        pictures.insert(clouds.сlouds[0]->sprite);
        // About 0.71 units from the target, less than the 1-unit step, so the next frame arrives
        // and draws a new offset, turn and picture.
        clouds.сlouds[0]->gameObject->localPosition = clouds.endPos[0] + Vec2{0.5f, 0.5f};
        host->Frame();
    }
    EXPECT_EQ(pictures, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(SceneryTest, FallingPicturesFallThroughTheirBandSwayWithinReachAndStartAgainAtTheTop) {
    constexpr int kCount = 12;
    Build([](Scene& s) {
        GameObject* group = s.CreateObject("Weather");
        auto* weather = group->AddComponent<FallingPictures>();
        weather->speed = 200.0f;
        weather->sway = 30.0f;
        weather->swayPeriod = 2.0f;
        weather->top = 500.0f;
        weather->bottom = -500.0f;
        weather->halfWidth = 300.0f;
        // The pictures get no position here; the component has to place them itself.
        for (int i = 0; i < kCount; ++i) {
            weather->pictures.push_back(s.CreateObject("Flake", group)->AddComponent<Image>());
        }
    });
    auto& weather = *Find("Weather").GetComponent<FallingPictures>();
    std::vector<Vec2> before;
    std::set<int> heights;
    for (Image* picture : weather.pictures) {
        before.push_back(picture->gameObject->localPosition);
        // Sorts heights into bands of 100 units. The cast truncates towards zero, so everything
        // between -100 and 100 shares band 0.
        heights.insert(static_cast<int>(before.back().y / 100.0f));
    }
    // Already spread down the band on the first frame, not all waiting at the top.
    EXPECT_GE(heights.size(), 4u);
    int restarts = 0;
    float lowest = 500.0f;
    for (int frame = 0; frame < 100; ++frame) {
        host->Frame();
        for (size_t i = 0; i < kCount; ++i) {
            const Vec2 at = weather.pictures[i]->gameObject->localPosition;
            // The half width of 300 plus a sway of 30 to either side.
            EXPECT_LE(std::fabs(at.x), 330.0f);
            EXPECT_LE(at.y, 500.0f);
            EXPECT_GE(at.y, -500.0f);
            // 200 units a second at 0.7 to 1.3 times, over 0.1 s frames.
            const float fall = before[i].y - at.y;
            // A picture that rose since the last frame has restarted, and it must be exactly at
            // the top. That frame has no meaningful fall to measure.
            if (fall < 0.0f) {
                EXPECT_EQ(at.y, 500.0f);
                ++restarts;
            } else {
                // The exact limits are 200 x 0.7 x 0.1 = 14 and 200 x 1.3 x 0.1 = 26; the extra
                // 0.1 allows for float rounding.
                EXPECT_GE(fall, 13.9f);
                EXPECT_LE(fall, 26.1f);
            }
            lowest = std::min(lowest, at.y);
            before[i] = at;
        }
    }
    // Ten seconds at 140 to 260 units a second: every picture crossed the band at least once.
    EXPECT_GE(restarts, kCount);
    // A step is at most 26 units, so a picture that falls all the way is seen below about -474
    // before it restarts. This catches restarts that come too early.
    EXPECT_LT(lowest, -450.0f);
}

TEST_F(SceneryTest, TheWeatherLeavesTheGamesRandomDrawsAsTheyWere) {
    // Runs the same two seconds with or without the weather and returns the next number of the
    // host's generator. Both runs use fresh hosts with equal options, so a single draw taken from
    // that generator by the weather would shift the sequence and change the result.
    auto next = [this](bool weather) {
        Build([weather](Scene& s) {
            if (weather) {
                auto* falls = s.CreateObject("Weather")->AddComponent<FallingPictures>();
                falls->top = 100.0f;
                falls->bottom = -100.0f;
                falls->halfWidth = 100.0f;
                // Even at 0.7 times this speed a picture covers 700 units in two seconds, over a
                // band of 200, so the draws made on restarts are covered as well as those made at
                // the start.
                falls->speed = 500.0f;
                falls->pictures.push_back(s.CreateObject("Flake")->AddComponent<Image>());
            }
        });
        host->RunSeconds(2.0);
        return host->random().Next();
    };
    const uint64_t without = next(false);
    EXPECT_EQ(next(true), without);
}

TEST_F(SceneryTest, ATouchBurstsOnceWhereThePointerFirstWentDown) {
    Build([](Scene& s) {
        GameObject* touch = s.CreateObject("Touch");
        auto* sparks = s.CreateObject("Sparks", touch)->AddComponent<ParticleSystem>();
        sparks->loop = false;
        touch->AddComponent<Bubble>()->particle = sparks;
    });
    auto& sparks = *Find("Touch/Sparks").GetComponent<ParticleSystem>();
    // A frame without input shows that the particles do not play on their own.
    host->Frame();
    EXPECT_EQ(sparks.playCount, 0);
    Input& input = host->engine().input();
    // Two presses with a release between them arrive in one frame. They give a single burst, at
    // the position of the second press.
    input.QueuePointerDown({100.0f, -200.0f});
    input.QueuePointerUp({100.0f, -200.0f});
    input.QueuePointerDown({-50.0f, 30.0f});
    host->Frame();
    EXPECT_EQ(sparks.playCount, 1);
    EXPECT_EQ(sparks.gameObject->position(), (Vec2{-50.0f, 30.0f}));
    // The finger stays down: no more bursts.
    host->Frame();
    host->Frame();
    EXPECT_EQ(sparks.playCount, 1);
}

TEST_F(SceneryTest, ASpinTurnsOneDegreeAFrameWhateverTheFrameTime) {
    // The long 0.5 s frame separates the two readings: ten frames last 5 s but must turn the
    // object by 10 degrees.
    Build([](Scene& s) { s.CreateObject("Sails")->AddComponent<RotateAnimation>(); }, 0.5f);
    GameObject& sails = Find("Sails");
    const float before = sails.localRotation;
    host->Frames(10);
    EXPECT_FLOAT_EQ(sails.localRotation - before, 10.0f);
    host->Frames(400);
    // After 410 steps the angle has wrapped at 360, so a start at 0 would end at 50. The tolerance
    // covers the rounding of repeated additions.
    EXPECT_NEAR(sails.localRotation, std::fmod(before + 410.0f, 360.0f), 1e-3f);
}

TEST_F(SceneryTest, AFollowerTakesTheWorldPositionButKeepsItsOwnTurnAndSize) {
    // The truck is turned and scaled, and the cargo's parent is shifted and scaled, so copying a
    // local position would put the cargo in the wrong place. The bed lies 20 units from the
    // truck's centre in the world, its local 10 times the scale of 2.
    Build([](Scene& s) {
        GameObject* truck = s.CreateObject("Truck");
        truck->localPosition = {100.0f, 40.0f};
        truck->localRotation = 30.0f;
        truck->localScale = {2.0f, 2.0f};
        GameObject* bed = s.CreateObject("Bed", truck);
        bed->localPosition = {10.0f, 0.0f};
        GameObject* holder = s.CreateObject("Holder");
        holder->localPosition = {-300.0f, 7.0f};
        holder->localScale = {0.5f, 0.5f};
        GameObject* cargo = s.CreateObject("Cargo", holder);
        cargo->localRotation = -5.0f;
        cargo->localScale = {1.5f, 1.0f};
        cargo->AddComponent<FollowTruck>()->followObject = bed;
    });
    GameObject& cargo = Find("Holder/Cargo");
    GameObject& truck = Find("Truck");
    host->Frame();
    truck.localPosition = {250.0f, -60.0f};
    // One frame has to be enough to catch up with the truck's jump.
    host->Frame();
    const Vec2 bed = Find("Truck/Bed").position();
    EXPECT_NEAR(cargo.position().x, bed.x, 1e-3f);
    EXPECT_NEAR(cargo.position().y, bed.y, 1e-3f);
    EXPECT_EQ(cargo.localRotation, -5.0f);
    EXPECT_EQ(cargo.localScale, (Vec2{1.5f, 1.0f}));
}

// Uses the full world scene, because the booster, the truck and the cargo are wired together
// there.
class TruckTest : public WorldFixture {};

TEST_F(TruckTest, TheTruckSpeedBoosterSpinsTheFarmTrucksWheelsAndTheCargoRidesAlong) {
    Load(0);
    host.Frame();
    GameObject& truck = Find("Truck");
    auto* booster = Find("BoosterTruck").GetComponent<BoosterTruckSpeed>();
    ASSERT_NE(booster->carWheelsAnim, nullptr);
    EXPECT_EQ(booster->carWheelsAnim->gameObject->parent(), &truck);
    EXPECT_FALSE(booster->carWheelsAnim->enabled());
    const auto* drive = truck.GetComponent<TruckDrive>();
    const float slow = truck.localPosition.x;
    host.Frame();
    // The step is measured on the running truck and then serves as the yardstick for the boosted
    // one.
    const float slowStep = truck.localPosition.x - slow;
    EXPECT_NEAR(slowStep, drive->speed / 60.0f, 1e-3f);

    // The effect hooks are called directly, so the test needs no purchase and no waiting for the
    // effect to run out.
    booster->OnEffectStarted();
    EXPECT_TRUE(booster->carWheelsAnim->enabled());
    EXPECT_TRUE(booster->carWheelsAnim->gameObject->GetComponent<Image>()->enabled());
    const float fast = truck.localPosition.x;
    host.Frame();
    EXPECT_NEAR(truck.localPosition.x - fast, 2.0f * slowStep, 1e-3f);
    // Read after the boosted frame: the cargo must keep up at double speed too, without trailing
    // by a step.
    const Vec2 bed = Find("Truck/CargoPoint").position();
    EXPECT_NEAR(Find("TruckCargo").position().x, bed.x, 1e-3f);
    EXPECT_NEAR(Find("TruckCargo").position().y, bed.y, 1e-3f);

    booster->OnEffectEnded();
    EXPECT_FALSE(booster->carWheelsAnim->enabled());
}

}  // namespace
}  // namespace quillow
