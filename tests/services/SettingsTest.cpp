/*
 * Drives the settings panel by taps, as a player would, and checks what reaches the stored
 * preferences, the sound, the haptics, the mail link and the text scale. The fixture's helpers
 * open the panel, tap a switch by name and read back its look. Restart stands for the next start
 * of the game: preferences survive it while the scene is loaded anew, so a test opens the panel
 * again afterwards. The stored number means different things: 1 is off for the sound, music,
 * vibration and notification switches, but large for the text size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "helpers/WorldFixture.h"
#include "platform/Comfort.h"
#include "services/AudioSource.h"
#include "services/MyNotificationsManager.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "services/VibrationsManager.h"

namespace quillow {
namespace {

// Indices into the recorded volumes. The effects index is also compared with the source number of
// a recorded play.
constexpr int kEffects = 0;
constexpr int kMusic = 1;

class SettingsTest : public WorldFixture {
  protected:
    // Looked up at each call, so the reference belongs to the current scene even after a Restart.
    Settings& settings() { return *Find("Settings").GetComponent<Settings>(); }
    // Returns void because ASSERT_TRUE needs it. A failure there leaves this helper only, and the
    // calling test continues.
    void OpenSettings() {
        host.Tap(Find("ButtonSettings"));
        ASSERT_TRUE(Find("PanelSettings").activeSelf());
    }
    // One name gives both parts of the path: "Music" becomes "MusicRow/ButtonMusic".
    void TapSwitch(const std::string& name) {
        host.Tap(Find("PanelSettings/Window/" + name + "Row/Button" + name));
    }
    std::string SwitchSprite(const std::string& name) {
        return Find("PanelSettings/Window/" + name + "Row/Button" + name)
            .GetComponent<Image>()
            ->sprite;
    }
    // Whether a light haptic reaches the platform now.
    bool Vibrates() {
        // Asks for a real vibration and looks for exactly one new record, so an older one cannot
        // pass for it. Each call made while vibration is on adds a record.
        const size_t before = host.haptics.played.size();
        VibrationsManager::Instance->Vibrate(VibrateType::Light);
        return host.haptics.played.size() == before + 1 &&
               host.haptics.played.back() == HapticKind::Light;
    }
    // The notification control shows its state by a check mark, not by a switch picture, which is
    // why the tests treat it apart.
    bool CheckShown() {
        return Find("PanelSettings/Window/NotificationRow/ButtonNotification/Check").activeSelf();
    }
};

TEST_F(SettingsTest, AFreshInstallHasEverythingOnAndStoresNothingUntilASwitchIsUsed) {
    Load(0);
    host.Frame();
    EXPECT_TRUE(settings().musicOn && settings().soundOn && settings().vibrationOn &&
                settings().notificationOn);
    EXPECT_TRUE(CheckShown());
    for (const char* name : {"Music", "Sound", "Vibration"}) {
        EXPECT_EQ(SwitchSprite(name), "switch_on") << name;
    }
    EXPECT_FLOAT_EQ(host.audio.volumes[kMusic], 0.3f);
    EXPECT_TRUE(Vibrates());
    // No key may exist yet: the defaults come from its absence, and merely starting the game must
    // not write them.
    for (const char* key : {"MusicOn", "SoundOn", "VibrationOn", "NotificationOn"}) {
        EXPECT_FALSE(host.prefs().HasKey(key)) << key;
    }
}

// Each switch: off stores 1 and switches its target off, on stores 0 and back on; the stored off
// is applied at the next start.
TEST_F(SettingsTest, EachSwitchIsStoredAtOnceTakesEffectAndIsAppliedAtTheNextStart) {
    struct Case {
        const char* name;
        const char* key;
        // A function rather than a value, because the target is read again after each tap and each
        // restart.
        std::function<bool()> targetOn;
    };
    const Case cases[] = {
        {"Music", "MusicOn", [this] { return host.audio.volumes[kMusic] == 0.3f; }},
        {"Sound", "SoundOn", [this] { return host.audio.volumes[kEffects] == 1.0f; }},
        {"Vibration", "VibrationOn", [this] { return Vibrates(); }},
        {"Notification", "NotificationOn",
         [this] { return settings().notificationsManager->notificationsEnabled && CheckShown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the preferences before the restart makes each case begin like a fresh install,
        // free of what the case before stored.
        host.prefs().DeleteAll();
        Restart(0);
        host.Frame();
        OpenSettings();
        TapSwitch(c.name);
        // The default of -1 tells a key that was never written from a stored 0 or 1.
        EXPECT_EQ(host.prefs().GetInt(c.key, -1), 1);
        EXPECT_FALSE(c.targetOn());
        if (std::string(c.name) != "Notification") {
            EXPECT_EQ(SwitchSprite(c.name), "switch_off");
        }

        Restart(0);
        host.Frame();
        // Nothing has been tapped since the restart, so only the stored 1 can have switched the
        // target off.
        EXPECT_FALSE(c.targetOn()) << "applied at start";
        OpenSettings();
        TapSwitch(c.name);
        // Switching back on writes 0 and does not delete the key, since a deleted key would read
        // -1 here.
        EXPECT_EQ(host.prefs().GetInt(c.key, -1), 0);
        EXPECT_TRUE(c.targetOn());
        if (std::string(c.name) != "Notification") {
            EXPECT_EQ(SwitchSprite(c.name), "switch_on");
        }
    }
}

TEST_F(SettingsTest, AfterSoundIsTurnedOffTheMusicSwitchClicksSilently) {
    Load(0);
    host.Frame();
    OpenSettings();
    TapSwitch("Sound");
    const size_t plays = host.audio.plays.size();
    TapSwitch("Music");
    // The click is still sent to the effects source, and only that source's volume of 0 keeps it
    // silent. The check also ensures there is a last play to read.
    ASSERT_GT(host.audio.plays.size(), plays);
    EXPECT_EQ(host.audio.plays.back().clip, "ButtonClick");
    EXPECT_EQ(host.audio.plays.back().source, kEffects);
    EXPECT_EQ(host.audio.volumes[kEffects], 0.0f);
    EXPECT_EQ(host.audio.volumes[kMusic], 0.0f);
}

TEST_F(SettingsTest, SoundsPlayByNameIgnoringCaseAndUnknownOnesPlayNothing) {
    Load(0);
    host.Frame();
    // Four requests follow and just one may add a play: "collect" finds the clip "Collect", while
    // the misspelt name and the numbers 17 and -1 find none.
    const size_t plays = host.audio.plays.size();
    SoundManager::Instance->PlaySound("collect");
    SoundManager::Instance->PlaySound("Colect");
    SoundManager::Instance->PlaySound(static_cast<Sounds>(17));
    SoundManager::Instance->PlaySound(static_cast<Sounds>(-1));
    ASSERT_EQ(host.audio.plays.size(), plays + 1);
    EXPECT_EQ(host.audio.plays.back().clip, "Collect");
}

// Works on bytes and writes lower-case hex: a slash becomes "%2f", and an accented letter of two
// UTF-8 bytes becomes two escapes, "%c3%a9". Letters, digits and - _ . ~ ( ) * pass unchanged.
TEST(MyEscapeURLTest, EscapesEveryByteOutsidePrintableAsciiAndEveryReservedCharacter) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"Quillow Feedback/Bug", "Quillow%20Feedback%2fBug"},
        {"a\nb\tc", "a%0ab%09c"},
        {"@&;:<>=?\"'/\\!#%+$,{}|^[]`",
         "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
        {"AZaz09-_.~()*", "AZaz09-_.~()*"},
        {"\x7f", "%7f"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x8D", "caf%c3%a9%20%f0%9f%98%8d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Settings::MyEscapeURL(c.in), c.out) << c.in;
    }
}

// Undoes the escaping, to read back what the mail application will show.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the sign, so a "%" or "%4" at the very end is
        // copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            // For "%2f" the digits "2f" read as 47, the slash. Digits that are not hex make stoi
            // throw, which fails the test.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits, and the loop's own step skips the sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_F(SettingsTest, TheFeedbackControlOpensAnEscapedMailWithTheDeviceDetails) {
    host.deviceInfo.description = {"Linux 6.1 x86_64", "Desk & Co", 1280, 720, 75};
    Load(0);
    // The workers are switched off before the balance is set, because the mail must still show
    // exactly 1234.5 after the frames and taps in between.
    Find("Workers").SetActive(false);
    game().coins = 1234.5;
    host.Frame();
    OpenSettings();
    const int clicks = CountSound("ButtonClick");
    host.Tap(Find("PanelSettings/Window/ButtonFeedback"));
    ASSERT_EQ(host.urlOpener.opened.size(), 1u);
    const std::string& link = host.urlOpener.opened[0];
    const std::string head =
        "mailto:support@quillow.example?subject=Quillow%20Feedback%2fBug&body=";
    ASSERT_EQ(link.substr(0, head.size()), head);
    const std::string body = link.substr(head.size());
    // A raw "&" would end the body field of the link early, and the device name "Desk & Co" puts
    // one to the test. Spaces and line breaks must be escaped as well.
    EXPECT_EQ(body.find_first_of(" +\n&"), std::string::npos) << body;
    const std::string text = Unescape(body);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // opening words.
    EXPECT_EQ(text.rfind("Hey, thank you for sending us a Mail.", 0), 0u);
    // Matched as one run of text, so the order of the details, the line breaks and the spelling
    // all count.
    EXPECT_NE(text.find("for your help. \xF0\x9F\x98\x8D (You can delete this text now )\n\n\n\n\n"
                        "System info:Linux 6.1 x86_64\nCoins: 1234.5\nApp version:v1.0.0\n"
                        "Device:Desk & Co\nDevice resulution:1280 x 720 @ 75Hz"),
              std::string::npos)
        << text;
    EXPECT_EQ(host.engineAnalytics.events.back(), "SendEmail");
    EXPECT_EQ(CountSound("ButtonClick"), clicks + 1);
}

TEST_F(SettingsTest, TextSizeSwitchesBetweenNormalAndLargeAndIsAppliedAtTheNextStart) {
    Load(0);
    host.Frame();
    const std::string control = "PanelSettings/Window/TextSizeRow/ButtonTextSize";
    EXPECT_EQ(TextOf(control + "/Label"), "NORMAL");
    EXPECT_FLOAT_EQ(Comfort::textScale, 1.0f);
    EXPECT_FALSE(host.prefs().HasKey("TextSize"));
    OpenSettings();
    host.Tap(Find(control));
    EXPECT_EQ(TextOf(control + "/Label"), "LARGE");
    EXPECT_EQ(host.prefs().GetInt("TextSize", -1), 1);
    EXPECT_GT(Comfort::textScale, 1.0f);

    // The large size was stored as 1, so the label and the scale must come back without a tap.
    Restart(0);
    host.Frame();
    EXPECT_EQ(TextOf(control + "/Label"), "LARGE");
    EXPECT_GT(Comfort::textScale, 1.0f);
    OpenSettings();
    host.Tap(Find(control));
    EXPECT_EQ(host.prefs().GetInt("TextSize", -1), 0);
    EXPECT_FLOAT_EQ(Comfort::textScale, 1.0f);
}

// A stored value the game never writes is the default, not an error.
TEST_F(SettingsTest, UnknownStoredComfortValuesAreTheDefaults) {
    // Stored before Load, because the settings are applied at the start. For reduced motion this
    // shows that being non-zero is not enough: -3 must leave it off.
    host.prefs().SetInt("TextSize", 7);
    host.prefs().SetInt("ReduceMotion", -3);
    Load(0);
    host.Frame();
    EXPECT_FLOAT_EQ(Comfort::textScale, 1.0f);
    EXPECT_FALSE(Comfort::reduceMotion);
    EXPECT_EQ(TextOf("PanelSettings/Window/TextSizeRow/ButtonTextSize/Label"), "NORMAL");
    EXPECT_EQ(SwitchSprite("ReduceMotion"), "switch_off");
}

}  // namespace
}  // namespace quillow
