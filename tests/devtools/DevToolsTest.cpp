/*
 * Checks the developer tools on headless hosts: the two code gates, the number format, the
 * frame-time overlay, the singleton base and the checks made when the tools' scene is built. The
 * scene builders run inside LoadScene and hand out raw pointers to what they create, which the
 * scene owns, so those pointers serve only until the object goes or the scene is unloaded. Queued
 * keys and destroyed objects are checked after a further host.Frame(). BuildWith stands apart: it
 * builds the tools from the real settings file with one value changed and returns the error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/LogCapture.h"
#include "devtools/FPSDisplay.h"
#include "devtools/HiddenDeveloperPanel.h"
#include "devtools/OpenTestPanel.h"
#include "devtools/SingletonBehaviour.h"
#include "panels/UIManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessHost.h"
#include "scenes/DevToolsScene.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "services/MyNotificationsManager.h"
#include "services/RateMe.h"

namespace quillow {
namespace {

// A scene holding one hidden panel and both gates in front of it.
class GateTest : public ::testing::Test {
  protected:
    GateTest() {
        host.engine().RegisterScene("Gates", [this](Scene& scene) {
            panel = scene.CreateObject("Panel", nullptr);
            // The panel starts closed, and both gates point at this one panel, so a test must know
            // which gate it tapped.
            panel->SetActive(false);
            developer =
                scene.CreateObject("DeveloperGate", nullptr)->AddComponent<HiddenDeveloperPanel>();
            developer->testPanel = panel;
            tester = scene.CreateObject("TestGate", nullptr)->AddComponent<OpenTestPanel>();
            tester->testPanel = panel;
        });
        host.engine().LoadScene("Gates");
        host.Frame();
    }
    ~GateTest() override { host.engine().UnloadScene(); }

    // Taps the digits of `entry` in turn; "r" is the reset control.
    template <typename Gate>
    static void Tap(Gate& gate, const std::string& entry) {
        // A template, because the two gates are separate types that share the names of their click
        // handlers. Any character other than 1, 2 or 3 counts as the reset.
        for (char c : entry) {
            switch (c) {
                case '1':
                    gate.OnClick_Btn1();
                    break;
                case '2':
                    gate.OnClick_Btn2();
                    break;
                case '3':
                    gate.OnClick_Btn3();
                    break;
                default:
                    gate.OnClick_ResetInputPass();
                    break;
            }
        }
    }

    HeadlessHost host;
    GameObject* panel = nullptr;
    HiddenDeveloperPanel* developer = nullptr;
    OpenTestPanel* tester = nullptr;
};

// The gate compares everything entered since the last reset, not just the last six digits:
// "1311223" ends in the code and still must not open. In "311r223" the reset drops "311", which
// leaves only "223".
TEST_F(GateTest, OnlyTheWholeCodeSinceTheLastResetOpensThePanel) {
    struct Case {
        const char* taps;
        bool opens;
    };
    const Case cases[] = {
        {"311223", true},     // the code itself
        {"31122", false},     // a prefix
        {"1311223", false},   // one wrong digit first
        {"1311223r", false},  // the reset alone opens nothing
        {"2r311223", true},   // a wrong digit, the reset, then the code
        {"3311223", false},   // the code after a right first digit tapped twice
        {"31r311223", true},  // a reset in the middle of an entry starts it over
        {"311r223", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        for (bool developers : {true, false}) {
            panel->SetActive(false);
            // Closing the panel does not clear an entry, so both gates are reset before each
            // round; otherwise digits from the previous case would stand in front of the new ones.
            developer->OnClick_ResetInputPass();
            tester->OnClick_ResetInputPass();
            if (developers) {
                Tap(*developer, c.taps);
            } else {
                Tap(*tester, c.taps);
            }
            EXPECT_EQ(panel->activeSelf(), c.opens);
        }
    }
}

TEST_F(GateTest, AMatchKeepsTheEntrySoFurtherTapsNoLongerMatch) {
    Tap(*tester, "311223");
    ASSERT_TRUE(panel->activeSelf());
    panel->SetActive(false);
    Tap(*tester, "311223");
    // The first six digits are still there, so the second round makes twelve, which no longer
    // equal the code. Only the reset in the next entry makes the code work again.
    EXPECT_EQ(tester->inputPassword.size(), 12u);
    EXPECT_FALSE(panel->activeSelf());
    Tap(*tester, "r311223");
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(GateTest, TheCodeIsASettingAndNeverReachesTheLog) {
    // The capture has to exist before the first tap, or lines written earlier would be missed.
    LogCapture log;
    developer->password = "123";
    Tap(*developer, "311223");
    EXPECT_FALSE(panel->activeSelf());
    // The reset is needed because the refused "311223" is still in the entry and would come before
    // "123".
    Tap(*developer, "r123");
    EXPECT_TRUE(panel->activeSelf());
    for (const std::string& line : log.Lines()) {
        // Neither the code in force nor the wrong entry may show up anywhere in a line.
        EXPECT_EQ(line.find("123"), std::string::npos) << line;
        EXPECT_EQ(line.find("311223"), std::string::npos) << line;
    }
}

TEST_F(GateTest, TheDKeyOpensOnlyTheDeveloperPanelAndOnlyWhenAllowed) {
    host.engine().input().QueueKeyDown('x');
    host.Frame();
    EXPECT_FALSE(panel->activeSelf());
    developer->openWithKey = false;
    host.engine().input().QueueKeyDown('d');
    host.Frame();
    EXPECT_FALSE(panel->activeSelf());
    developer->openWithKey = true;
    host.engine().input().QueueKeyDown('d');
    host.Frame();
    EXPECT_TRUE(panel->activeSelf());
    // The key opens the panel directly and leaves no digits in the entry.
    EXPECT_TRUE(developer->inputPassword.empty());

    // The testers' gate has no key.
    panel->SetActive(false);
    // The developer gate still has openWithKey set, so its object is switched off; a panel that
    // opened now could only be the testers' gate answering the key.
    developer->gameObject->SetActive(false);
    host.engine().input().QueueKeyDown('d');
    host.Frame();
    EXPECT_FALSE(panel->activeSelf());
}

// Rounding happens twice: first to seven significant digits, then to the decimals asked for. So
// 123456789 gives 123456800, and -2.25 with one decimal goes away from zero to -2.3. A result that
// rounds to zero loses its minus sign, as -0.04 shows.
TEST(FormatFixedTest, RoundsOnSevenSignificantDigitsHalfAwayFromZero) {
    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {16.666666f, 1, "16.7"},
        {16.65f, 1, "16.7"},  // 16.6499996... is 16.65000 in 7 digits
        {16.64f, 1, "16.6"},
        {60.00004f, 0, "60"},
        {59.5f, 0, "60"},
        {9.96f, 1, "10.0"},
        {0.04f, 1, "0.0"},
        {0.05f, 1, "0.1"},
        {-0.04f, 1, "0.0"},
        {-2.25f, 1, "-2.3"},
        {0.0f, 1, "0.0"},
        {1e-12f, 0, "0"},
        {123456789.0f, 0, "123456800"},
        {333.3333f, 0, "333"},
        {1000.0f, 1, "1000.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
    }
    // Values that are not finite have no digits to round and come out as fixed texts.
    EXPECT_EQ(FormatFixed(std::numeric_limits<float>::infinity(), 0), "∞");
    EXPECT_EQ(FormatFixed(std::numeric_limits<float>::quiet_NaN(), 0), "NaN");
}

class FpsTest : public ::testing::Test {
  protected:
    FpsTest() {
        host.engine().RegisterScene("Fps", [this](Scene& scene) {
            fps = scene.CreateObject("FPSDisplay", nullptr)->AddComponent<FPSDisplay>();
        });
        // No frame is run here, unlike in GateTest, so that the first test can see deltaTime after
        // exactly one step from 0.
        host.engine().LoadScene("Fps");
    }
    ~FpsTest() override { host.engine().UnloadScene(); }

    HeadlessHost host;
    FPSDisplay* fps = nullptr;
};

// Each frame moves deltaTime a tenth of the way to the real frame time, so after n frames 0.9^n of
// the gap is left. One frame gives 0.00167 seconds; after 300 the gap is far below the tolerance
// and the label reads 16.7 ms.
TEST_F(FpsTest, ASteadySixtiethOfASecondSettlesOnSixteenPointSevenMilliseconds) {
    host.Frame();
    EXPECT_FLOAT_EQ(fps->deltaTime, (1.0f / 60.0f) * 0.1f) << "a tenth of the way from 0";
    host.Frames(299);
    EXPECT_NEAR(fps->deltaTime, 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(fps->LabelText(), "16.7 ms (60 fps)");

    // The time scale does not enter: the overlay shows real frame time.
    host.engine().time().timeScale = 0.0f;
    host.SetFrameSeconds(0.1f);
    // Another 300 frames wear off the old value, and 0.1 seconds a frame reads as 100 ms, or 10
    // per second.
    host.Frames(300);
    EXPECT_EQ(fps->LabelText(), "100.0 ms (10 fps)");
}

TEST_F(FpsTest, TheLabelIsLaidOutFromTheScreenHeightAndGoesWithTheComponent) {
    host.Frames(300);
    ImmediateGui& gui = host.engine().gui();
    gui.RunPass(540, 960);
    ASSERT_EQ(gui.labels().size(), 1u);
    // Used only up to the next RunPass, which replaces the labels this refers to.
    const GuiLabel& label = gui.labels()[0];
    EXPECT_EQ(label.rect.x, 0);
    EXPECT_EQ(label.rect.y, 150);
    EXPECT_EQ(label.rect.width, 540);
    EXPECT_EQ(label.rect.height, 19);  // 1920 / 100 in whole pixels
    EXPECT_EQ(label.fontSize, 38);     // 1920 / 50
    EXPECT_EQ(label.anchor, GuiAnchor::UpperRight);
    EXPECT_EQ(label.color, (Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(label.text, "16.7 ms (60 fps)");

    fps->SetEnabled(false);
    gui.RunPass(540, 960);
    EXPECT_TRUE(gui.labels().empty());
    // Switched on again first, so that the empty pass below is due to the unloaded scene and not
    // to the disabled component.
    fps->SetEnabled(true);
    host.engine().UnloadScene();
    gui.RunPass(540, 960);
    EXPECT_TRUE(gui.labels().empty()) << "no pass outlives its scene";
}

// The smallest singleton: `awakened` counts the times Awake got past RegisterSingleton, so a
// refused duplicate never raises it.
class Solo : public SingletonBehaviour<Solo> {
  public:
    int awakened = 0;
    void Awake() override {
        if (RegisterSingleton()) {
            ++awakened;
        }
    }
};

TEST(SingletonBehaviourTest, TheFirstStaysTheSecondGoesAndADestroyedOneReadsAsAbsent) {
    HeadlessHost host;
    Solo* first = nullptr;
    Solo* second = nullptr;
    host.engine().RegisterScene("Solo", [&](Scene& scene) {
        first = scene.CreateObject("First", nullptr)->AddComponent<Solo>();
        second = scene.CreateObject("Second", nullptr)->AddComponent<Solo>();
    });
    LogCapture log;
    host.engine().LoadScene("Solo");
    host.Frame();
    EXPECT_EQ(Solo::In, first);
    EXPECT_EQ(first->awakened, 1);
    EXPECT_TRUE(log.Has(Solo::kDuplicateError));
    // Only the component is gone; the object "Second" is still found. The pointer `second` must
    // not be followed after the load.
    EXPECT_EQ(host.engine().scene()->Find("Second")->GetComponent<Solo>(), nullptr)
        << "the second removed itself before the rest of its creation step";

    GameObject* firstObject = first->gameObject;
    host.engine().Destroy(firstObject);
    // The destroyed object is let go by the frame, and from then on In reads as null instead of
    // pointing at it.
    host.Frame();
    EXPECT_EQ(Solo::In, nullptr);
    Solo* third = host.engine().scene()->CreateObject("Third", nullptr)->AddComponent<Solo>();
    // No frame is needed here: Awake has already registered the new component when AddComponent
    // returns.
    EXPECT_EQ(Solo::In, third);
    EXPECT_EQ(third->awakened, 1);
    host.engine().UnloadScene();
    EXPECT_EQ(Solo::In, nullptr);
}

// The tools' part on the smallest scene that has what it needs, with one value changed.
std::string BuildWith(const std::string& pointer, const nlohmann::json& value) {
    const std::filesystem::path file = DevToolsValuesFile(QUILLOW_SOURCE_DATA_DIR);
    std::ifstream in(file);
    nlohmann::json root = nlohmann::json::parse(in);
    // Each setting is an object whose "value" entry holds the setting itself, so just that entry
    // is replaced and the rest of the file stays as it is.
    root[nlohmann::json::json_pointer(pointer)]["value"] = value;
    HeadlessHost host;
    std::string error;
    host.engine().RegisterScene("T", [&](Scene& scene) {
        GameObject* canvas = scene.CreateObject("Canvas", nullptr);
        scene.CreateObject("Background", canvas);
        scene.CreateObject("UIManager", nullptr)->AddComponent<UIManager>();
        scene.CreateObject("MyNotificationsManager", nullptr)
            ->AddComponent<MyNotificationsManager>();
        scene.CreateObject("RateMe", nullptr)->AddComponent<RateMe>();
        // Caught inside the builder, so the exception does not travel through LoadScene. An empty
        // result means that the scene was built without an error.
        try {
            BuildDevToolsScene(scene, SceneValues(root, file));
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    host.engine().LoadScene("T");
    host.engine().UnloadScene();
    return error;
}

TEST(DevToolsSceneTest, AnUntappableCodeFailsTheLoadWithoutShowingTheCode) {
    // The code itself must build, which shows that the errors below come from the changed value
    // and not from the small scene.
    EXPECT_EQ(BuildWith("/developerGate/password", "311223"), "");
    // The gates have buttons for 1, 2 and 3 only, so a 4, a space, letters or no code at all could
    // never be tapped in.
    for (const char* code : {"", "311224", "31 1223", "code12"}) {
        for (const char* gate : {"/developerGate/password", "/testGate/password"}) {
            SCOPED_TRACE(std::string(gate) + " = \"" + code + "\"");
            const std::string error = BuildWith(gate, code);
            // The message has to name the setting and its file, so that it can be found, but must
            // not repeat the code.
            EXPECT_NE(error.find(gate), std::string::npos) << error;
            EXPECT_NE(error.find("devtools.json"), std::string::npos) << error;
            // An empty text is found at position 0 of any message, so this check makes sense only
            // for a code with characters.
            if (code[0] != '\0') {
                EXPECT_EQ(error.find(code), std::string::npos) << error;
            }
        }
    }
    // The check is not limited to the codes: an empty list of events must also stop the build and
    // name its setting.
    EXPECT_NE(BuildWith("/testPanel/events", nlohmann::json::array()).find("/testPanel/events"),
              std::string::npos);
}

}  // namespace
}  // namespace quillow
