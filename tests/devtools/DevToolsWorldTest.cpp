/*
 * Drives the developer and test panels in the world scenes through queued input and checks what
 * each control does. A test loads a world, taps digit zones under a gate until its panel opens,
 * then taps controls inside that panel by object path. Results are read from the panel's own
 * labels and from the host's fakes: preferences, notifications, analytics, the store and the GUI
 * pass. The helpers depend on order, since a gate keeps its entry between taps and a control
 * inside a panel is tapped after the gate has opened it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Income.h"
#include "devtools/DeveloperPanel.h"
#include "devtools/FPSDisplay.h"
#include "devtools/HiddenDeveloperPanel.h"
#include "helpers/WorldFixture.h"
#include "panels/UIManager.h"
#include "platform/Input.h"
#include "services/RateMe.h"

namespace quillow {
namespace {

class DevToolsWorldTest : public WorldFixture {
  protected:
    // The preference is written before Load so that it is already in place when the scene starts,
    // and the frame afterwards lets first-frame work finish before a test taps anything.
    void LoadQuiet(int world = 0) {
        host.prefs().SetInt("QuillowTutorial", 3);
        Load(world);
        host.Frame();
    }
    // Taps the code on a gate's zones through the pointer, as a finger would; "r" is the reset.
    void TapCode(const std::string& gate, const std::string& code = "311223") {
        // One tap per character: '3' goes to gate + "/Digit3" and 'r' to gate + "/Reset", so
        // "r311223" makes seven taps, the first of which clears the entry.
        for (char digit : code) {
            host.Tap(Find(
                gate + (digit == 'r' ? std::string("/Reset") : "/Digit" + std::string(1, digit))));
        }
    }
    void TapControl(const std::string& path) { host.Tap(Find(path)); }
    bool Open(const std::string& panel) { return Find(panel).activeSelf(); }
};

TEST_F(DevToolsWorldTest, EachGateOpensItsOwnPanelByFingerInEveryWorld) {
    for (int world : {0, 1, 2}) {
        SCOPED_TRACE(world);
        // Preferences outlive Restart, so they are wiped first to keep one world's progress out of
        // the next; LoadQuiet then puts its own key back.
        host.prefs().DeleteAll();
        Restart(world);
        LoadQuiet(world);
        TapCode("DeveloperGate", "31122");
        EXPECT_FALSE(Open("PanelDeveloper"));
        TapCode("DeveloperGate", "3");
        EXPECT_TRUE(Open("PanelDeveloper"));
        EXPECT_FALSE(Open("PanelTest"));
        EXPECT_TRUE(UIManager::In->IsAnyPanelOpened()) << "a level-up waits behind the panel";
        TapControl("PanelDeveloper/Window/Close");
        EXPECT_FALSE(Open("PanelDeveloper"));

        // The gate receives 1 and then 311223. The correct digits are the last six of seven, so a
        // gate that compared just the latest six would open here.
        TapCode("TestGate", "1");
        TapCode("TestGate");
        EXPECT_FALSE(Open("PanelTest")) << "a wrong first digit holds until the reset";
        TapControl("TestGate/Reset");
        TapCode("TestGate");
        EXPECT_TRUE(Open("PanelTest"));
        EXPECT_FALSE(Open("PanelDeveloper"));
    }
}

TEST_F(DevToolsWorldTest, TheZonesLieUnderEveryControlSoTheyNeverTakeItsTap) {
    for (int world : {0, 1, 2}) {
        SCOPED_TRACE(world);
        Restart(world);
        LoadQuiet(world);
        Find("lvlUp2").SetActive(true);  // the LEVEL UP! badge, shown while a level-up waits
        const GameObject* gates[2] = {&Find("DeveloperGate"), &Find("TestGate")};
        int checked = 0;
        scene().ForEachObject([&](GameObject& o) {
            // Zones are skipped by their parent, because a zone is naturally the topmost hit at
            // its own centre and would fail the check below.
            if (o.GetComponent<Button>() == nullptr || !o.activeInHierarchy() ||
                o.parent() == gates[0] || o.parent() == gates[1]) {
                return;
            }
            ++checked;
            // One point is probed for each control, its own position. Another control or panel may
            // lie on top there and still pass; what fails is a gate zone as the topmost hit.
            const GameObject* hit = Input::RaycastTarget(scene(), o.position());
            ASSERT_NE(hit, nullptr) << o.Path();
            EXPECT_TRUE(hit->parent() != gates[0] && hit->parent() != gates[1])
                << o.Path() << " is covered by " << hit->Path();
        });
        // Guards against an empty pass: if the walk found no active buttons, the checks inside it
        // would not run at all.
        EXPECT_GT(checked, 5);
    }
}

TEST_F(DevToolsWorldTest, TheDKeyOpensTheDeveloperPanel) {
    LoadQuiet();
    host.engine().input().QueueKeyDown('d');
    host.Frame();
    EXPECT_TRUE(Open("PanelDeveloper"));
    EXPECT_FALSE(Open("PanelTest"));
}

TEST_F(DevToolsWorldTest, TestRemindersComeAtTwentyAndFortySecondsAfterAPause) {
    LoadQuiet();
    TapCode("DeveloperGate");
    TapControl("PanelDeveloper/Window/ButtonReminders");
    EXPECT_EQ(TextOf("PanelDeveloper/Window/ButtonReminders/Label"), "TEST REMINDERS: ON");
    EXPECT_EQ(TextOf("PanelDeveloper/Window/Status"),
              "Pause the game: reminders come 20 s and 40 s later");
    // Sixty seconds in the background outlasts both delays, and the two entries are still expected
    // in the fake's scheduled list.
    host.Background(60);
    ASSERT_EQ(host.notifications.scheduled.size(), 2u);
    EXPECT_EQ(host.notifications.scheduled[0].delaySeconds, 20.0);
    EXPECT_EQ(host.notifications.scheduled[1].delaySeconds, 40.0);
    EXPECT_EQ(host.notifications.scheduled[0].title, "Boss come back to collect your cash!");
}

TEST_F(DevToolsWorldTest, TheOverlaySwitchShowsAndHidesTheFrameTime) {
    LoadQuiet();
    auto* fps = scene().FindObjectOfType<FPSDisplay>();
    ASSERT_NE(fps, nullptr);
    EXPECT_FALSE(fps->enabled()) << "hidden from players";
    TapCode("DeveloperGate");
    EXPECT_EQ(TextOf("PanelDeveloper/Window/ButtonFps/Label"), "FPS OVERLAY: OFF");
    TapControl("PanelDeveloper/Window/ButtonFps");
    EXPECT_TRUE(fps->enabled());
    EXPECT_EQ(TextOf("PanelDeveloper/Window/ButtonFps/Label"), "FPS OVERLAY: ON");
    // The labels are read after a pass run by hand. The later pass with the overlay off has to
    // leave the list empty, so a label kept from this one would be caught.
    host.engine().gui().RunPass(1080, 1920);
    ASSERT_EQ(host.engine().gui().labels().size(), 1u);
    TapControl("PanelDeveloper/Window/ButtonFps");
    host.engine().gui().RunPass(1080, 1920);
    EXPECT_TRUE(host.engine().gui().labels().empty());
}

// Starts in world 1 so that ending in Factory0 with index 0 proves a real scene change. The
// unrelated Marker key shows that the whole store is wiped and not just the coins.
TEST_F(DevToolsWorldTest, DeletingTheSaveTakesASecondTapThatClosingForgets) {
    LoadQuiet(1);
    Income::In->ChangeCoins(5000);
    host.prefs().SetInt("Marker", 7);
    TapCode("DeveloperGate");
    TapControl("PanelDeveloper/Window/ButtonDeleteSave");
    EXPECT_EQ(TextOf("PanelDeveloper/Window/ButtonDeleteSave/Label"), "TAP AGAIN TO DELETE");
    EXPECT_TRUE(host.prefs().HasKey("Marker"));
    TapControl("PanelDeveloper/Window/Close");
    TapCode("DeveloperGate", "r311223");  // the entry still held the first code
    ASSERT_TRUE(Open("PanelDeveloper"));
    EXPECT_EQ(TextOf("PanelDeveloper/Window/ButtonDeleteSave/Label"), "DELETE SAVE");
    // This tap arms the button afresh. Had closing the panel left it armed, the save would be gone
    // here and 1Coins with it.
    TapControl("PanelDeveloper/Window/ButtonDeleteSave");
    EXPECT_TRUE(host.prefs().HasKey("1Coins"));
    TapControl("PanelDeveloper/Window/ButtonDeleteSave");
    host.Frame();
    EXPECT_EQ(host.engine().activeSceneName(), "Factory0");
    EXPECT_EQ(GameManager::currentIndexWorld, 0);
    EXPECT_FALSE(host.prefs().HasKey("Marker"));
    EXPECT_FALSE(host.prefs().HasKey("1Coins"));
    EXPECT_FALSE(Open("PanelDeveloper"));
}

TEST_F(DevToolsWorldTest, TheTestPanelSendsItsNamedEvents) {
    LoadQuiet();
    TapCode("TestGate");
    // Loading and opening the panel may send events of their own, so the comparison covers just
    // those added after this count.
    const size_t before = host.engineAnalytics.events.size();
    TapControl("PanelTest/Window/ButtonEvent1");
    TapControl("PanelTest/Window/ButtonEvent2");
    const std::vector<std::string> sent(host.engineAnalytics.events.begin() + before,
                                        host.engineAnalytics.events.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"TestEvent", "TestPanelCheck"}));
    EXPECT_EQ(TextOf("PanelTest/Window/ButtonEvent1/Label"), "SEND TestEvent");
    EXPECT_EQ(TextOf("PanelTest/Window/Status"), "Sent \"TestPanelCheck\"");
}

TEST_F(DevToolsWorldTest, TheTestPanelOpensEachStoreLinkByItsNumber) {
    LoadQuiet();
    TapCode("TestGate");
    for (int n : {3, 1, 5}) {
        TapControl("PanelTest/Window/ButtonLink" + std::to_string(n));
        ASSERT_FALSE(host.appStore.opened.empty());
        // Buttons are numbered from one and the list from zero, so ButtonLink3 must open
        // testRateLinks[2]. The order 3, 1, 5 would expose a control that merely steps through the
        // list.
        EXPECT_EQ(host.appStore.opened.back(), RateMe::In->testRateLinks[n - 1]);
        EXPECT_EQ(TextOf("PanelTest/Window/Status"), "Opened store link " + std::to_string(n));
    }
    EXPECT_EQ(host.appStore.opened.size(), 3u);
}

}  // namespace
}  // namespace quillow
