#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helpers/CanvasBox.h"
#include "helpers/WorldFixture.h"
#include "panels/HintMotion.h"
#include "platform/AnimationPose.h"

namespace quillow {
namespace {

using Box = CanvasBox;

Box Bounds(const GameObject& o) {
    return CanvasBox::Of(o);
}

struct Named {
    std::string path;
    Box box;
};

// Everything under `root` that puts a picture or a text on screen.
std::vector<Named> Drawn(GameObject& root) {
    std::vector<Named> found;
    root.ForEachInTree([&found](GameObject& o) {
        if (o.GetComponent<Image>() != nullptr || o.GetComponent<Text>() != nullptr) {
            found.push_back({o.Path(), Bounds(o)});
        }
    });
    return found;
}

std::vector<Named> Texts(GameObject& root) {
    std::vector<Named> found;
    root.ForEachInTree([&found](GameObject& o) {
        if (o.GetComponent<Text>() != nullptr) {
            found.push_back({o.Path(), Bounds(o)});
        }
    });
    return found;
}

class ScreenLayoutTest : public WorldFixture {
  protected:
    std::vector<Named> FieldCells() {
        std::vector<Named> cells;
        for (int i = 0; i < GameData::kCellCount; ++i) {
            cells.push_back({Cell(i).Path(), Bounds(Cell(i))});
        }
        return cells;
    }
    // Fails for every drawn part of `hint` that lies over one of `clear`.
    static void ExpectClear(GameObject& hint, const std::vector<Named>& clear) {
        for (const Named& part : Drawn(hint)) {
            for (const Named& other : clear) {
                EXPECT_FALSE(part.box.Overlaps(other.box))
                    << part.path << " " << part.box << " lies over " << other.path << " "
                    << other.box;
            }
        }
    }
};

TEST_F(ScreenLayoutTest, TheSwipeBubbleLeavesTheFieldAndTheBoostCaptionInView) {
    for (int world = 0; world < kWorldCount; ++world) {
        SCOPED_TRACE("world " + std::to_string(world));
        Load(world);
        std::vector<Named> clear = FieldCells();
        const std::vector<Named> caption = Texts(Find("ButtonTimeBoost/Locked"));
        ASSERT_FALSE(caption.empty());
        clear.insert(clear.end(), caption.begin(), caption.end());
        // The hand shows the gesture on the crops themselves; the words stay off them.
        ExpectClear(Find("TutorialSwipe/Bubble"), clear);
    }
}

TEST_F(ScreenLayoutTest, TheUpgradeHintLeavesTheFieldAndTheCardsWordsInViewAllAlongItsTap) {
    for (int world = 0; world < kWorldCount; ++world) {
        SCOPED_TRACE("world " + std::to_string(world));
        Load(world);
        GameObject& hint = Find("TutorialUpgrade");
        std::vector<Named> clear = FieldCells();
        for (const char* track : {"PROFIT", "WORKER", "FIELD"}) {
            const std::vector<Named> words = Texts(Control(track));
            ASSERT_GE(words.size(), 3u) << track;
            clear.insert(clear.end(), words.begin(), words.end());
        }
        auto* motion = Find("TutorialUpgrade/Target/Hand").GetComponent<HintMotion>();
        ASSERT_NE(motion, nullptr);
        for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            SCOPED_TRACE("the hand " + std::to_string(t) + " of the way");
            motion->gameObject->localPosition = Lerp(motion->from, motion->to, t);
            ExpectClear(hint, clear);
        }
    }
}

TEST_F(ScreenLayoutTest, TheSpeedUpBubbleLeavesTheFieldAndTheControlInView) {
    Load(0);
    GameObject& control = Find("ButtonSpeedUp");
    GameObject* hint = control.Find("Hint");
    ASSERT_NE(hint, nullptr);
    std::vector<Named> clear = FieldCells();
    clear.push_back({control.Path(), Bounds(control)});
    const std::vector<Named> label = Texts(*control.Find("Label"));
    clear.insert(clear.end(), label.begin(), label.end());
    // The bubble bobs as it floats: it must stay clear at every height of the bob.
    auto* bob = hint->GetComponent<Animator>();
    ASSERT_NE(bob, nullptr);
    const Vec2 rest = hint->localPosition;
    for (double t = 0.0; t < 2.0; t += 0.05) {
        SCOPED_TRACE("bobbing " + std::to_string(t) + " s");
        hint->localPosition = rest + PoseFor(*bob, bob->stateStartTime + t).offset;
        ExpectClear(*hint, clear);
    }
}

// The room a panel's title keeps from its close control, so that the title reads as a line of its
// own and not as a label of the control.
constexpr float kTitleRoom = 24.0f;

// These titles' boxes are as wide as their words, so a box clear of the control is words clear
// of it.
TEST_F(ScreenLayoutTest, PanelTitlesKeepClearOfTheirCloseControls) {
    Load(0);
    for (const char* window : {"PanelShare/Window", "PanelTimeBoostOffline/Window"}) {
        SCOPED_TRACE(window);
        GameObject& title = Find(std::string(window) + "/Title");
        GameObject& close = Find(std::string(window) + "/Close");
        Box room = Bounds(title);
        room.left -= kTitleRoom;
        room.right += kTitleRoom;
        room.bottom -= kTitleRoom;
        room.top += kTitleRoom;
        EXPECT_FALSE(room.Overlaps(Bounds(close)))
            << Bounds(title) << " is cramped against the close control " << Bounds(close);
        // The words stay on the window, and the control at least half on it.
        const Box frame = Bounds(*title.parent());
        EXPECT_GE(Bounds(title).left, frame.left);
        EXPECT_LE(Bounds(title).right, frame.right);
        EXPECT_LE(Bounds(close).left + close.size.x * 0.5f, frame.right);
    }
}

// The save's message wraps inside its box, so a box well in from the window's sides keeps every
// line off the rim of the window's art.
TEST_F(ScreenLayoutTest, TheSaveMessageKeepsAMarginFromTheSettingsWindowsSides) {
    constexpr float kMargin = 60.0f;
    Load(0);
    const Box window = Bounds(Find("PanelSettings/Window"));
    const Box message = Bounds(Find("PanelSettings/Window/TransferStatus"));
    EXPECT_GE(message.left - window.left, kMargin) << message << " in " << window;
    EXPECT_GE(window.right - message.right, kMargin) << message << " in " << window;
    // Between the save controls and the feedback control, whatever it says.
    EXPECT_LT(message.top, Bounds(Find("PanelSettings/Window/ButtonImport")).bottom);
    EXPECT_GT(message.bottom, Bounds(Find("PanelSettings/Window/ButtonFeedback")).top);
}

// Whatever feedback a touch leaves (the burst under the finger, the swipe's trail) belongs to the
// farm: an open panel covers it like everything else under the panel.
TEST_F(ScreenLayoutTest, NoSparkleIsDrawnOverAnOpenSettingsPanel) {
    Load(0);
    host.Tap(Find("ButtonSettings"));
    host.RunSeconds(0.5);
    GameObject& panel = Find("PanelSettings");
    ASSERT_TRUE(panel.activeInHierarchy());
    host.Tap(Find("PanelSettings/Window/MusicRow/ButtonMusic"));
    host.PointerDown(Find("PanelSettings/Window/ButtonExport"));
    host.Frame();
    host.PointerMove(Find("PanelSettings/Window/ButtonImport"));
    host.Frame();
    const Box window = Bounds(Find("PanelSettings/Window"));
    bool after = false;
    scene().ForEachObject([&](GameObject& o) {
        if (&o == &panel) {
            after = true;
            return;
        }
        if (!after || !o.activeInHierarchy() || o.Path().starts_with(panel.Path() + "/")) {
            return;
        }
        const auto* particles = o.GetComponent<ParticleSystem>();
        const auto* image = o.GetComponent<Image>();
        const bool shown = (particles != nullptr && particles->isPlaying) ||
                           (image != nullptr && image->color.a > 0.0f);
        EXPECT_FALSE(shown && Bounds(o).Overlaps(window))
            << o.Path() << " " << Bounds(o) << " is drawn over the settings panel";
    });
    host.PointerUp(Find("PanelSettings/Window/ButtonImport"));
    // The touch did leave its sparkles, under the panel.
    const auto* burst = Find("TouchBurst/Sparkles").GetComponent<ParticleSystem>();
    EXPECT_TRUE(burst->isPlaying);
}

}  // namespace
}  // namespace quillow
