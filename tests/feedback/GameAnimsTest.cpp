/*
 * Checks the interface animations for counting labels, flying icons and the bouncing plus one, by
 * stepping frames and comparing exact intermediate states. The first fixture builds a tiny scene
 * with 0.1 s frames, so each frame is a known tenth of every animation's timeline. Completion
 * callbacks only raise a counter, which shows both when they come and that they come once. The
 * plus one is tested in the full world, on the real level-up control.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feedback/GameAnims.h"
#include "helpers/WorldFixture.h"
#include "platform/Engine.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

// A label, a counter icon and a template to fly, at a steady 0.1 s frame.
class GameAnimsTest : public ::testing::Test {
  protected:
    // Loads the scene and runs one frame, so that tests begin with everything started.
    GameAnimsTest() : host(Options()) {
        host.engine().RegisterScene("Anims", [](Scene& s) {
            GameObject* root = s.CreateObject("Root");
            s.CreateObject("Label", root)->AddComponent<Text>();
            s.CreateObject("Bar", root)->localScale = {1.0f, 1.0f};
            // A template is not a child of the root, which therefore starts with two children,
            // Label and Bar.
            GameObject* coin = s.CreateTemplate("Coin");
            coin->AddComponent<Image>()->sprite = "coin";
        });
        host.engine().LoadScene("Anims");
        host.Frame();
    }
    // Static because it is called while the host member is still being constructed.
    static HeadlessHost::Options Options() {
        HeadlessHost::Options options;
        options.frameSeconds = 0.1f;
        return options;
    }
    Scene& scene() { return *host.engine().scene(); }
    Text* label() { return scene().Find("Label")->GetComponent<Text>(); }

    HeadlessHost host;
};

struct CountCase {
    double from;
    double to;
    // The length of the count in seconds. The part added so far is the difference times the
    // elapsed seconds: 0.1 s into 100 to 200 gives 100 + 0.1 x 100 = 110.
    float lerpValue;
    std::vector<std::string> shown;  // the label after each frame, ending on `to`
};

TEST_F(GameAnimsTest, TheCountStepsByTheElapsedTimeAndEndsOnTheNewValue) {
    const CountCase cases[] = {
        {100,
         200,
         1.0f,
         {"110", "120", "130", "140", "150", "160", "170", "180", "190", "200", "200"}},
        // The factor is the elapsed time, not its share of 0.5 s: half-way, then the jump.
        {0, 1000, 0.5f, {"100", "200", "300", "400", "500", "1.0K"}},
    };
    for (const CountCase& c : cases) {
        int calls = 0;
        // Clears the result of the previous case, so that a label left unwritten cannot pass.
        label()->text = "-";
        GameAnims::lerpTextLabel(label(), c.from, c.to, c.lerpValue, [&calls] { ++calls; });
        for (size_t frame = 0; frame < c.shown.size(); ++frame) {
            host.Frame();
            EXPECT_EQ(label()->text, c.shown[frame]) << c.to << " frame " << frame;
            // The callback belongs to the same frame as the final value, neither earlier nor
            // later.
            EXPECT_EQ(calls, frame + 1 == c.shown.size() ? 1 : 0) << c.to << " frame " << frame;
        }
        host.Frames(5);
        EXPECT_EQ(calls, 1) << c.to;
        EXPECT_EQ(label()->text, c.shown.back());
    }
}

TEST_F(GameAnimsTest, TheFlightPopsInFliesPopsOutPunchesTheCounterAndThenCallsBack) {
    GameObject* root = scene().Find("Root");
    GameObject* bar = scene().Find("Bar");
    int calls = 0;
    // The flight starts at the first point and takes 1 s to the second. With one frame to pop in,
    // one to pop out and three for the counter's punch, the whole lasts 15 frames, or 1.5 s.
    GameAnims::moveLabelAnimation(*scene().FindTemplate("Coin"), root, bar, {0.0f, -300.0f},
                                  {-400.0f, 800.0f}, 1.0f, [&calls] { ++calls; });
    // Label, Bar and the new clone, which comes last and so has index 2.
    ASSERT_EQ(root->childCount(), 3);
    GameObject* coin = root->GetChild(2);
    EXPECT_EQ(coin->localScale, (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(coin->localPosition, (Vec2{0.0f, -300.0f}));
    host.Frame();
    EXPECT_EQ(coin->localScale, (Vec2{1.0f, 1.0f}));
    host.Frames(10);
    EXPECT_EQ(coin->localPosition, (Vec2{-400.0f, 800.0f}));
    host.Frame();
    EXPECT_EQ(coin->localScale, (Vec2{0.0f, 0.0f}));
    host.Frame();
    EXPECT_NE(bar->localScale, (Vec2{1.0f, 1.0f})) << "the counter swings";
    host.Frame();
    EXPECT_EQ(calls, 0) << "1.4 s after the call";
    host.Frame();
    EXPECT_EQ(calls, 1) << "1.5 s after the call";
    EXPECT_EQ(bar->localScale, (Vec2{1.0f, 1.0f})) << "the punch settles on the start";
    EXPECT_EQ(root->childCount(), 2) << "the clone is gone";
    host.Frames(10);
    EXPECT_EQ(calls, 1);
}

class PlusOneTest : public WorldFixture {};

TEST_F(PlusOneTest, ThePlusOneBouncesOverTheControlAndIsGoneAfterSixTenths) {
    Load(0);
    host.Frame();
    GameObject& control = Find("lvlUp");
    const int before = control.childCount();
    GameAnims::DisplayPlusOneText(&control);
    ASSERT_EQ(control.childCount(), before + 1);
    // The new child is appended, so the old count is its index.
    GameObject* plusOne = control.GetChild(before);
    EXPECT_EQ(plusOne->GetComponent<Text>()->text, "+1");
    EXPECT_EQ(plusOne->localPosition, (Vec2{-107.49f, 25.755f}));
    host.RunSeconds(0.25);
    // The peak, 10 units above the start at 25.755; a tenth of a second later it is 1 unit lower.
    EXPECT_FLOAT_EQ(plusOne->localPosition.y, 35.755f);
    host.RunSeconds(0.1);
    EXPECT_FLOAT_EQ(plusOne->localPosition.y, 34.755f);
    // At 0.55 s it is still there, and at 0.61 s it must be gone.
    host.RunSeconds(0.2);
    EXPECT_EQ(control.childCount(), before + 1);
    host.RunSeconds(0.06);
    EXPECT_EQ(control.childCount(), before);
}

TEST_F(PlusOneTest, TappingTheArmedLevelUpControlShowsThePlusOne) {
    Load(0);
    host.Frame();
    Lvl::In->IncreaseExpLvl(5000.0);
    // The control becomes tappable only some frames after the experience is added; the limit keeps
    // a control that stays idle from hanging the test.
    for (int i = 0; i < 600 && !Lvl::In->lvlUp->interactable; ++i) {
        host.Frame();
    }
    GameObject& control = Find("lvlUp");
    ASSERT_TRUE(Lvl::In->lvlUp->interactable);
    const int before = control.childCount();
    host.Tap(control);
    EXPECT_EQ(Lvl::In->CurrentLvl, 2);
    EXPECT_EQ(control.childCount(), before + 1);
    // The first plus one is still showing, so an unchanged count means that no second one was
    // added.
    host.Tap(control);
    EXPECT_EQ(control.childCount(), before + 1) << "a tap on the idle control shows nothing";
}

}  // namespace
}  // namespace quillow
