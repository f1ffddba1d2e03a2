/*
 * Checks how the open modal panels share one dim and how Escape closes them. Tests open or close
 * panels with SetActive, or queue a key, and run a host frame before reading the result. The
 * topmost open panel draws its dim, and the one beneath gets its own back when that panel closes
 * or fades.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/WorldFixture.h"
#include "platform/Input.h"
#include "scenes/ModalDims.h"

namespace quillow {
namespace {

class ModalDimsTest : public WorldFixture {
  protected:
    // Throws instead of returning null, so a scene without the component fails the test with a
    // message and callers can use the reference directly.
    ModalDims& Keeper() {
        auto* keeper = scene().FindObjectOfType<ModalDims>();
        if (keeper == nullptr) {
            throw std::runtime_error("no keeper of the modal dims");
        }
        return *keeper;
    }
    // Reads the image's enabled flag, not whether the panel is open, so a closed panel can still
    // report true.
    bool DimDrawn(const std::string& panel) { return Find(panel).GetComponent<Image>()->enabled(); }
};

TEST_F(ModalDimsTest, EveryModalPanelCoversTheGuideAndTheFarmInEveryWorld) {
    // The lists are compared whole, so a missing, extra or reordered panel fails.
    const std::vector<std::string> panels = {
        "PanelBonusLvlUp",   "PanelOfflineEarnings", "PanelRateMe",
        "PanelReward",       "PanelStatistics",      "PanelTimeBoostOffline",
        "PanelWorlds",       "PanelPrestigeReward",  "PanelSettings",
        "PanelDron",         "PanelShare",           "PanelShareReward",
        "PanelRemoteConfig", "PanelDeveloper",       "PanelTest"};
    const std::vector<std::string> below = {"TutorialWelcome", "TutorialSwipe", "TutorialUpgrade",
                                            "Drones",          "InfoBooster",   "UpgradePanel",
                                            "TopBar"};
    for (int world = 0; world < kWorldCount; ++world) {
        Load(world);
        std::vector<std::string> found;
        for (Image* dim : Keeper().dims) {
            found.push_back(dim->gameObject->name);
        }
        EXPECT_EQ(found, panels) << "world " << world;
        // Later siblings are drawn in front, so a smaller index means lying under the panel.
        // Indices compare only between children of one parent, which is why the parents are
        // checked too.
        const int firstPanel = Find("PanelBonusLvlUp").GetSiblingIndex();
        for (const std::string& name : below) {
            EXPECT_EQ(Find(name).parent(), Find("PanelBonusLvlUp").parent()) << name;
            EXPECT_LT(Find(name).GetSiblingIndex(), firstPanel) << name << ", world " << world;
        }
        host.engine().UnloadScene();
        ResetGameStatics();
    }
}

TEST_F(ModalDimsTest, APanelOpenedOverAnotherDimsTheScreenOnceAndHandsTheDimBackWhenItCloses) {
    Load(0);
    host.Frame();
    Find("PanelBonusLvlUp").SetActive(true);
    host.Frame();
    EXPECT_TRUE(DimDrawn("PanelBonusLvlUp"));

    // Three panels are now open at once, and just one of them may draw its dim.
    Find("PanelRateMe").SetActive(true);
    Find("PanelSettings").SetActive(true);
    host.Frame();
    EXPECT_TRUE(DimDrawn("PanelSettings"));
    EXPECT_FALSE(DimDrawn("PanelRateMe"));
    EXPECT_FALSE(DimDrawn("PanelBonusLvlUp"));

    Find("PanelSettings").SetActive(false);
    host.Frame();
    EXPECT_TRUE(DimDrawn("PanelRateMe"));
    EXPECT_FALSE(DimDrawn("PanelBonusLvlUp"));
    // A panel closed while covered opens again with its own dim.
    EXPECT_TRUE(DimDrawn("PanelSettings"));

    Find("PanelRateMe").SetActive(false);
    host.Frame();
    EXPECT_TRUE(DimDrawn("PanelBonusLvlUp"));
}

TEST_F(ModalDimsTest, APanelWhoseDimIsFadingLetsTheDimUnderItShow) {
    Load(0);
    host.Frame();
    Find("PanelBonusLvlUp").SetActive(true);
    GameObject& reward = Find("PanelReward");
    reward.SetActive(true);
    host.Frame();
    EXPECT_FALSE(DimDrawn("PanelBonusLvlUp"));

    // Lowering the alpha by hand stands in for a fade under way. The panel stays open and keeps
    // its own dim, yet no longer holds back the one beneath.
    reward.GetComponent<Image>()->color.a = 0.3f;
    host.Frame();
    EXPECT_TRUE(DimDrawn("PanelReward"));
    EXPECT_TRUE(DimDrawn("PanelBonusLvlUp"));
}

TEST_F(ModalDimsTest, EscapeClosesTheTopmostPanelThroughItsCloseControlOnly) {
    Load(0);
    host.Frame();
    // The key is only queued, so the frame has to run before its effect can be seen.
    const auto escape = [this] {
        host.engine().input().QueueKeyDown(Key::Escape);
        host.Frame();
    };
    Find("PanelBonusLvlUp").SetActive(true);
    Find("PanelStatistics").SetActive(true);
    Find("PanelSettings").SetActive(true);
    escape();
    EXPECT_FALSE(Find("PanelSettings").activeSelf());
    EXPECT_TRUE(Find("PanelStatistics").activeSelf()) << "one panel a press";
    escape();
    EXPECT_FALSE(Find("PanelStatistics").activeSelf());
    // Only the level-up panel is left open for this third press, and it has to stay open.
    escape();
    EXPECT_TRUE(Find("PanelBonusLvlUp").activeSelf()) << "the level-up panel has no close control";
    Find("PanelSettings").SetActive(true);
    host.engine().input().QueueKeyDown('q');
    host.Frame();
    EXPECT_TRUE(Find("PanelSettings").activeSelf()) << "other keys close nothing";
}

}  // namespace
}  // namespace quillow
