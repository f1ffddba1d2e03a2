/*
 * Steps tweens and sequences with a headless host and checks values, callbacks and lifetimes after
 * known amounts of time. The fixture builds a new scene for each test, with one object that
 * carries an image for the fade and fill tweens. Tests that set the frame length can count frames
 * exactly, while the others run at the host's own rate and wait past the end. The easing and punch
 * curves are also checked directly, because exact end values there are what let a tween land on
 * its target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/Easing.h"
#include "platform/Engine.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.engine().RegisterScene("S", [](Scene& s) {
            auto* o = s.CreateObject("Box");
            o->AddComponent<Image>();
            s.CreateObject("Other");
        });
        host.engine().LoadScene("S");
        box = host.engine().scene()->Find("Box");
    }
    HeadlessHost host;
    GameObject* box = nullptr;
    TweenManager& tweens() { return host.engine().tweens(); }
};

struct FrameCase {
    float frame;
    float duration;
    // The first whole frame at or past the duration: 0.25 s at 0.1 s a frame is 2.5 frames, so 3.
    int framesToComplete;
};

class TweenDurationTest : public TweenTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(TweenDurationTest, CompletesOnTheFirstFrameAtWhichItsDurationHasPassed) {
    const FrameCase c = GetParam();
    host.SetFrameSeconds(c.frame);
    int completions = 0;
    tweens().Move(box, {300, 0}, c.duration)->SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
    });
    host.Frames(c.framesToComplete - 1);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(box->position().x, 300.0f);
    host.Frames(1);
    EXPECT_EQ(completions, 1);
    // Compared exactly, even where the last frame runs over: three frames of 0.1 s pass 0.25 s,
    // yet the box must not go beyond 300.
    EXPECT_EQ(box->position(), (Vec2{300, 0}));
    host.Frames(5);
    EXPECT_EQ(completions, 1) << "the callback fires once";
}

// Thirty steps of 1/60 s add up to 0.5 s only within rounding, and the end must still not slip to
// frame 31.
INSTANTIATE_TEST_SUITE_P(FrameLengths, TweenDurationTest,
                         ::testing::Values(FrameCase{1.0f / 60.0f, 0.5f, 30},
                                           FrameCase{1.0f / 30.0f, 0.5f, 15},
                                           FrameCase{0.1f, 0.25f, 3}, FrameCase{0.25f, 1.0f, 4}));

TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartValuesAreTakenOnTheFirstStep) {
    host.SetFrameSeconds(0.25f);
    box->localPosition = {0, 0};
    auto t = tweens().LocalMove(box, {100, 0}, 1.0f);
    box->localPosition = {20, 0};  // moved before the tween's first step: that is where it starts
    host.Frame();
    // A quarter of the way, the ease gives 1 - 0.75 * 0.75 = 0.4375, so x is 20 + 80 * 0.4375 =
    // 55. Had the start been taken when the tween was made, it would be 43.75.
    EXPECT_NEAR(box->localPosition.x, 20.0f + 80.0f * Evaluate(Ease::OutQuad, 0.25f), 1e-4);
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.25f), 0.4375f, 1e-6);
}

TEST_F(TweenTest, SequenceRunsAppendJoinIntervalAndCallbacksInOrderOnce) {
    host.SetFrameSeconds(0.1f);
    std::vector<std::string> log;
    auto* img = box->GetComponent<Image>();
    auto seq = tweens().NewSequence(box);
    seq->Append(tweens().Scale(box, 2.0f, 0.3f));
    // A joined tween starts together with the last appended one and here ends sooner, so it adds
    // no time. The scale runs to 0.3 s, the interval to 0.5 s and the fill to 0.7 s.
    seq->Join(tweens().Fade(img, 0.0f, 0.2f));
    seq->AppendInterval(0.2f);
    seq->AppendCallback([&] { log.push_back("callback"); });
    seq->Append(tweens().FillAmount(img, 0.0f, 0.2f));
    seq->OnComplete([&] { log.push_back("done"); });
    EXPECT_NEAR(seq->duration(), 0.7f, 1e-6);
    host.Frames(2);
    EXPECT_NEAR(img->color.a, 0.0f, 1e-6) << "joined fade ends at 0.2 s";
    EXPECT_LT(box->localScale.x, 2.0f);
    host.Frames(2);
    EXPECT_EQ(box->localScale, (Vec2{2, 2}));
    EXPECT_TRUE(log.empty()) << "the interval runs to 0.5 s";
    host.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"callback"}));
    // At 0.6 s the fill is half way through its 0.2 s, so it must lie strictly between its ends.
    host.Frames(1);
    EXPECT_GT(img->fillAmount, 0.0f);
    EXPECT_LT(img->fillAmount, 1.0f);
    host.Frames(1);
    EXPECT_EQ(img->fillAmount, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "done"}));
    host.Frames(3);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TweenTest, ABoundTweenDiesWithItsObjectWithoutItsCallback) {
    bool completed = false;
    tweens().Scale(box, 3.0f, 0.5f)->OnComplete([&] { completed = true; });
    // The sequence is given no object of its own, so it has to end because the tween inside it
    // loses its target.
    auto seq = tweens().NewSequence();
    seq->Append(tweens().LocalMove(box, {50, 50}, 0.5f));
    seq->AppendCallback([&] { completed = true; });
    host.Frames(3);
    host.engine().Destroy(box);
    host.RunSeconds(1.0);
    EXPECT_FALSE(completed);
    // Both must have left the manager, not merely stopped moving.
    EXPECT_EQ(tweens().size(), 0u);
}

TEST_F(TweenTest, PunchScaleSettlesOnTheStartAndKillCanComplete) {
    box->localScale = {1, 1};
    auto punch = tweens().PunchScale(box, {0.3f, 0.3f}, 0.4f);
    host.Frames(5);
    EXPECT_NE(box->localScale, (Vec2{1, 1}));
    // Comes on top of the five frames already run, so the punch is over by now.
    host.RunSeconds(0.4);
    EXPECT_EQ(box->localScale, (Vec2{1, 1}));
    int done = 0;
    auto t = tweens().FloatFromTo(nullptr, 0.0f, 10.0f, 5.0f, [&](float) {});
    t->OnComplete([&] { ++done; });
    // No frame has run since this 5 s tween was made, so the callback can come only from Kill,
    // which is asked here to complete it.
    t->Kill(true);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t->IsActive());
}

// From -82.978 to 497.18481 the sum a + (b - a) comes out one step above b in single precision.
TEST_F(TweenTest, AMoveEndsExactlyOnItsTarget) {
    box->localPosition = {-82.9779968f, 497.184814f};
    const Vec2 target{497.184814f, -82.9779968f};
    tweens().LocalMove(box, target, 0.5f);
    host.RunSeconds(0.6);
    // An exact comparison: the last step has to assign the target itself, since start plus
    // difference can miss it by one rounding step.
    EXPECT_EQ(box->localPosition, target);
}

// The coin counter's punch: 0.2 with 15 swings over 0.25 s must show at every common frame rate.
TEST_F(TweenTest, APunchSwingsVisiblyAtAnyFrameRateAndEndsOnItsStart) {
    for (const float fps : {30.0f, 50.0f, 60.0f, 90.0f, 120.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        host.SetFrameSeconds(1.0f / fps);
        // Starting from 1.5 rather than 1 shows a punch that wrongly settles on a scale of one.
        box->localScale = {1.5f, 1.5f};
        auto punch = tweens().PunchScale(box, {0.2f, 0.2f}, 0.25f, 15, 1.0f);
        float widest = 0.0f;
        while (punch->IsActive()) {
            host.Frame();
            // Measures just what a frame would show. At 60 frames a second the punch has 15 frames
            // for 15 swings, so a fast wave could be sampled near its zeros each time and seem
            // still.
            widest = std::max(widest, std::abs(box->localScale.x - 1.5f));
        }
        EXPECT_GE(widest, 0.02f) << "at least a tenth of the strength";
        EXPECT_LE(widest, 0.2f);
        EXPECT_EQ(box->localScale, (Vec2{1.5f, 1.5f}));
    }
}

TEST(PunchWaveTest, ASingleSwingRisesAndFallsAndManySwingsAlternateAndShrink) {
    EXPECT_EQ(PunchWave(0.0f, 0, 1.0f), 0.0f);
    EXPECT_NEAR(PunchWave(0.5f, 0, 1.0f), 0.5f, 1e-6) << "the star's pop peaks half way";
    EXPECT_GT(PunchWave(0.25f, 0, 1.0f), 0.0f);
    EXPECT_EQ(PunchWave(1.0f, 0, 1.0f), 0.0f);
    // Larger than the first peak can be, so the shrinking check also holds on the first pass.
    float previous = 2.0f;
    for (int k = 1; k <= 15; ++k) {
        // With 15 swings the peaks are taken at sixteenths: k = 1 at 0.0625 goes up, k = 2 at
        // 0.125 goes down, and so on, each smaller than the one before.
        const float peak = PunchWave(static_cast<float>(k) / 16.0f, 15, 1.0f);
        EXPECT_EQ(peak > 0.0f, k % 2 == 1) << k;
        EXPECT_LT(std::abs(peak), previous) << k;
        previous = std::abs(peak);
    }
}

TEST(EasingTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the eases by number and stops at OutBounce, so a new one has to be placed before it to
    // be covered.
    for (int e = 0; e <= static_cast<int>(Ease::OutBounce); ++e) {
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 0.0f), 0.0f) << e;
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 1.0f), 1.0f) << e;
    }
    EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6);
    // The first half of the curve is 2 * t * t, so 0.25 gives 0.125.
    EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-6);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f) << "overshoots";
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

TEST_F(TweenTest, AFadeDiesWithTheImageItFades) {
    auto* img = box->GetComponent<Image>();
    auto fade = tweens().Fade(img, 0.0f, 1.0f);
    host.Frames(2);
    // Removes the image alone and leaves its object alive, so a fade tied just to the object would
    // go on writing to a destroyed component.
    host.engine().DestroyComponent(img);
    host.Frames(5);
    // The handle may still be asked after the tween has died.
    EXPECT_FALSE(fade->IsActive());
    EXPECT_EQ(box->GetComponent<Image>(), nullptr);
}

}  // namespace
}  // namespace quillow
