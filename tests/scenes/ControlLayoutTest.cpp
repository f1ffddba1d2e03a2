/*
 * Loads worlds through the world fixture and checks the layout of their controls and captions by
 * comparing boxes in canvas units, with y growing upwards. Bounds turns an object into its box,
 * Controls and Visible pick out the objects that count, and the tests then compare sizes, overlaps
 * and containment. Boxes and pointers describe the scene that is loaded, so a test calls Load
 * before it looks anything up and takes its boxes afresh for each world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helpers/CanvasBox.h"
#include "helpers/WorldFixture.h"

namespace quillow {
namespace {

// The least a control may measure either way on the 1080-unit canvas: about 44 points, the
// usual least for a fingertip on a phone.
constexpr float kLeastControl = 120.0f;

using Box = CanvasBox;

Box Bounds(const GameObject& o) {
    return CanvasBox::Of(o);
}

// Collects the objects at or under `root` that carry a Button, with or without a picture, unlike
// Visible. The pointers stay owned by the scene, so use them before another world is loaded.
std::vector<GameObject*> Controls(GameObject& root) {
    std::vector<GameObject*> found;
    root.ForEachInTree([&found](GameObject& o) {
        if (o.GetComponent<Button>() != nullptr) {
            found.push_back(&o);
        }
    });
    return found;
}

class ControlLayoutTest : public WorldFixture {};

// Every control a player sees as one: the developers' hidden tap zones and the tap-anywhere dims
// show no picture, and nobody aims at them.
bool Visible(const GameObject& o) {
    // An Image with an empty sprite name counts as no picture, so a tap zone is left out whether
    // it lacks the Image or only its sprite.
    const Image* image = o.GetComponent<Image>();
    return o.GetComponent<Button>() != nullptr && image != nullptr && !image->sprite.empty();
}

TEST_F(ControlLayoutTest, NoControlIsSmallerThanAFingertipInAnyWorld) {
    for (int world = 0; world < kWorldCount; ++world) {
        Load(world);
        // Counts the controls that reach the size checks, because a walk that finds none would
        // otherwise pass without testing anything.
        int seen = 0;
        scene().ForEachObject([&](GameObject& o) {
            if (!Visible(o)) {
                return;
            }
            ++seen;
            const Box box = Bounds(o);
            // Width and height are checked apart: a control of 200 by 119 units fails on its
            // height alone.
            EXPECT_GE(box.right - box.left, kLeastControl) << o.Path() << " in world " << world;
            EXPECT_GE(box.top - box.bottom, kLeastControl) << o.Path() << " in world " << world;
        });
        EXPECT_GT(seen, 30) << "the scene's controls were found";
    }
}

TEST_F(ControlLayoutTest, TheRatingPromptCoversNoControlOfTheLevelUpPanelItOpensOver) {
    Load(0);
    const std::vector<GameObject*> prompt = Controls(Find("PanelRateMe/Window"));
    const std::vector<GameObject*> below = Controls(Find("PanelBonusLvlUp/Window"));
    // The exact counts make the loops below compare 3 x 2 = 6 pairs. An empty list would compare
    // none and pass.
    ASSERT_EQ(prompt.size(), 3u);
    ASSERT_EQ(below.size(), 2u);
    for (const GameObject* mine : prompt) {
        for (const GameObject* theirs : below) {
            EXPECT_FALSE(Bounds(*mine).Overlaps(Bounds(*theirs)))
                << mine->Path() << " lies over " << theirs->Path();
        }
    }
}

TEST_F(ControlLayoutTest, RewardControlsShowACoinAndTheVideoControlsTheirMultiplier) {
    struct Case {
        const char* control;
        const char* tag;  // empty for a free control
    };
    Load(0);
    for (const Case& c : {Case{"PanelBonusLvlUp/Window/buttonFreeCollect", ""},
                          Case{"PanelBonusLvlUp/Window/buttonAdsCollect", "x3"},
                          Case{"PanelOfflineEarnings/Window/buttonFreeCollect", ""},
                          Case{"PanelOfflineEarnings/Window/buttonAdsCollect", "x5"},
                          Case{"PanelDron/Window/buttonFreeCollect", ""},
                          Case{"PanelDron/Window/buttonAdsCollect", "x3"}}) {
        SCOPED_TRACE(c.control);
        GameObject& control = Find(c.control);
        // The search starts at the control, so a coin elsewhere in the panel does not count.
        GameObject* coin = control.Find("Coin");
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->GetComponent<Image>()->sprite, "coin");
        GameObject* tag = control.Find("Multiplier/Label");
        // A free control must have no multiplier at all, and the checks after this block need a
        // tag and a camera, so the case ends here.
        if (std::string(c.tag).empty()) {
            EXPECT_EQ(tag, nullptr);
            continue;
        }
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetComponent<Text>()->text, c.tag);
        // The tag sits on the camera's corner, the coin right of both, inside the control.
        const Box camera = Bounds(*control.Find("icon_video"));
        // `tag` is the label, and its parent is the Multiplier object whose box is compared with
        // the camera's.
        const Box badge = Bounds(*tag->parent());
        EXPECT_TRUE(badge.Overlaps(camera));
        EXPECT_GT(Bounds(*coin).left, camera.right);
        EXPECT_LT(Bounds(*coin).right, Bounds(control).right);
    }
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

// Box and Bounds from the earlier unnamed namespace are usable here, since the unnamed namespaces
// within one enclosing namespace of a source file are the same one.
class GoalCaptionLayoutTest : public WorldFixture {};

// Shared edges count as inside: an inner box from 0 to 10 fits an outer one from 0 to 10, but one
// reaching 10.5 does not.
bool Inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

// The captions have boxes of their own, inside what they belong to and clear of its other parts.
TEST_F(GoalCaptionLayoutTest, TheCaptionsLieInsideTheirCardsAndBarClearOfEverythingElse) {
    for (int world = 0; world < kWorldCount; ++world) {
        Load(world);
        for (const char* track : {"PROFIT", "WORKER", "FIELD"}) {
            // The cards' names begin with the world's number, so world 0 has "0PROFIT", "0WORKER"
            // and "0FIELD".
            const std::string card = std::to_string(world) + track;
            SCOPED_TRACE(card);
            const Box gain = Bounds(Find(card + "/nextGain"));
            EXPECT_TRUE(Inside(gain, Bounds(Find(card))));
            for (const char* other : {"title", "icon", "cost", "currentLvl"}) {
                EXPECT_FALSE(gain.Overlaps(Bounds(Find(card + "/" + other)))) << other;
            }
            EXPECT_LT(Bounds(Find(card + "/title")).bottom, gain.top + 1.0f);
        }
        const Box next = Bounds(Find("TopBar/NextWorld"));
        EXPECT_TRUE(Inside(next, Bounds(Find("TopBar"))));
        for (const char* other : {"TopBar/LevelBar", "lvlUp", "TopBar/TextCoins"}) {
            EXPECT_FALSE(next.Overlaps(Bounds(Find(other)))) << other;
        }
        // Starts at 1, so the first world's card is not asked for a Progress caption.
        for (int w = 1; w < kWorldCount; ++w) {
            const std::string card = "PanelWorlds/Window/World" + std::to_string(w);
            const Box progress = Bounds(Find(card + "/Progress"));
            EXPECT_TRUE(Inside(progress, Bounds(Find(card))));
            for (const char* other : {"/Play", "/Name", "/Picture"}) {
                EXPECT_FALSE(progress.Overlaps(Bounds(Find(card + other)))) << card << other;
            }
        }
    }
}

}  // namespace
}  // namespace quillow
