/*
 * Applies the player's preferences to the running game and stores each change as it is made. Awake
 * restores the notation and the comfort values, which other code reads from shared state; Start
 * then runs LoadSettings, which reads the four switches, shows them and passes on those that are
 * off. A click handler flips its value, stores it, applies it, refreshes its control and ends with
 * the click sound. The feedback mail is separate: MailLink builds the link from the game's current
 * state and SendEmail hands it to the platform.
 */
#include "services/Settings.h"

#include <spdlog/spdlog.h>

#include <string_view>

#include "analytics/AnalyticsManager.h"
#include "boosters/FrenzyEffect.h"
#include "core/AmountView.h"
#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/Comfort.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "services/AudioSource.h"
#include "services/MyNotificationsManager.h"
#include "services/SoundManager.h"
#include "services/StatisticsManager.h"
#include "services/VibrationsManager.h"

namespace quillow {

namespace {

// MyEscapeURL escapes these although they are printable. The percent sign has to be among them: a
// text that already holds "%20" must arrive as those three characters, not as a space.
constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

// The feedback mail's opening, with its trailing space before the parenthesis and the emoji in
// UTF-8.
constexpr const char* kMailIntro =
    "Hey, thank you for sending us a Mail. When you send us a bug or feature request please "
    "describe the bug as detailed as you can, you can also add Screenshots here. So there is a "
    "higher chance for us to find it and fix it. Thank you for your help. \xF0\x9F\x98\x8D (You "
    "can delete this text now )";

void ClickSound() {
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(Sounds::ButtonClick);
    }
}

void SetVolume(AudioSource* source, float volume) {
    if (source != nullptr) {
        source->SetVolume(volume);
    }
}

void SetVibration(bool on) {
    if (VibrationsManager::Instance == nullptr) {
        return;
    }
    if (on) {
        VibrationsManager::Instance->EnableVibration();
    } else {
        VibrationsManager::Instance->DisableVibration();
    }
}

}  // namespace

void Settings::ShowSwitch(Image* image, bool on) const {
    if (image != nullptr) {
        image->sprite = on ? btnOn : btnOff;
    }
}

void Settings::Awake() {
    const int32_t stored = platform().prefs->GetInt(kNotationKey);
    // Compared value by value instead of cast, so a stored 7 gives the suffixes and not an
    // enumerator that does not exist.
    NumberSystem::notation = stored == 1   ? NumberSystem::Notation::Scientific
                             : stored == 2 ? NumberSystem::Notation::Engineering
                                           : NumberSystem::Notation::Suffixes;
    largeText = platform().prefs->GetInt(kTextSizeKey) == 1;
    reduceMotion = platform().prefs->GetInt(kReduceMotionKey) == 1;
    // Both outcomes are written, not just the switched-on one, so a value left from an earlier
    // scene cannot linger.
    Comfort::textScale = largeText ? Comfort::kLargeTextScale : 1.0f;
    Comfort::reduceMotion = reduceMotion;
}

void Settings::ShowTextSize() const {
    if (textSizeText != nullptr) {
        textSizeText->text = largeText ? "LARGE" : "NORMAL";
    }
}

void Settings::OnClick_TextSize() {
    largeText = !largeText;
    platform().prefs->SetInt(kTextSizeKey, largeText ? 1 : 0);
    Comfort::textScale = largeText ? Comfort::kLargeTextScale : 1.0f;
    ShowTextSize();
    ClickSound();
}

void Settings::OnClick_ReduceMotion() {
    reduceMotion = !reduceMotion;
    platform().prefs->SetInt(kReduceMotionKey, reduceMotion ? 1 : 0);
    Comfort::reduceMotion = reduceMotion;
    // ApplyComfort takes no argument, so the new choice has to be in Comfort before this call.
    if (FrenzyEffect::Instance != nullptr) {
        FrenzyEffect::Instance->ApplyComfort();
    }
    ShowSwitch(reduceMotionImage, reduceMotion);
    ClickSound();
}

void Settings::ShowNotation() const {
    if (notationText != nullptr) {
        notationText->text = NumberSystem::OutputTwoNumbers(12345.0);
    }
}

void Settings::OnClick_Notation() {
    // The stored number is the enumerator's own value, so Suffixes, Scientific and Engineering
    // must stay 0, 1 and 2 to agree with Awake. From Engineering, (2 + 1) % 3 = 0 leads back to
    // Suffixes.
    const int32_t next = (static_cast<int32_t>(NumberSystem::notation) + 1) % 3;
    NumberSystem::notation = static_cast<NumberSystem::Notation>(next);
    platform().prefs->SetInt(kNotationKey, next);
    ShowNotation();
    // Texts on screen are finished strings in the old notation, so they have to be written again
    // after the change; the statistics labels get their own call.
    if (const Scene* scene = engine().scene()) {
        AmountView::ShowAllAmounts(*scene);
    }
    if (StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->UpdateView();
    }
    ClickSound();
}

void Settings::LoadSettings() {
    ShowNotation();
    ShowTextSize();
    const PrefStore& prefs = *platform().prefs;
    // These four test for 0, so any other stored number counts as off. The text size and reduced
    // motion work the other way round: only 1 counts as on.
    musicOn = prefs.GetInt(kMusicKey) == 0;
    soundOn = prefs.GetInt(kSoundKey) == 0;
    vibrationOn = prefs.GetInt(kVibrationKey) == 0;
    notificationOn = prefs.GetInt(kNotificationKey) == 0;

    ShowSwitch(musicImage, musicOn);
    ShowSwitch(soundImage, soundOn);
    ShowSwitch(vibrationImage, vibrationOn);
    ShowSwitch(reduceMotionImage, reduceMotion);
    if (notificationCheckbox != nullptr) {
        notificationCheckbox->SetActive(notificationOn);
    }

    // A switch that is on changes nothing here: the sources keep the volume they were set up with,
    // and the "on" volumes are applied by the click handlers.
    if (!musicOn) {
        SetVolume(musicAS, 0.0f);
    }
    if (!soundOn) {
        SetVolume(soundsAS, 0.0f);
    }
    if (!vibrationOn) {
        SetVibration(false);
    }
    if (!notificationOn && notificationsManager != nullptr) {
        notificationsManager->DisableNotifications();
    }
}

void Settings::OnClick_Music() {
    musicOn = !musicOn;
    platform().prefs->SetInt(kMusicKey, musicOn ? 0 : 1);
    // The switch works through the volume and calls neither Stop nor Pause, so switching back on
    // needs no Play.
    SetVolume(musicAS, musicOn ? kMusicOnVolume : 0.0f);
    ShowSwitch(musicImage, musicOn);
    ClickSound();
}

void Settings::OnClick_Sound() {
    soundOn = !soundOn;
    platform().prefs->SetInt(kSoundKey, soundOn ? 0 : 1);
    SetVolume(soundsAS, soundOn ? kSoundOnVolume : 0.0f);
    ShowSwitch(soundImage, soundOn);
    // Comes after the volume change, so switching on is confirmed by an audible click while
    // switching off stays silent.
    ClickSound();
}

void Settings::OnClick_Vibration() {
    vibrationOn = !vibrationOn;
    platform().prefs->SetInt(kVibrationKey, vibrationOn ? 0 : 1);
    SetVibration(vibrationOn);
    ShowSwitch(vibrationImage, vibrationOn);
    ClickSound();
}

void Settings::OnClick_Notification() {
    notificationOn = !notificationOn;
    platform().prefs->SetInt(kNotificationKey, notificationOn ? 0 : 1);
    if (notificationCheckbox != nullptr) {
        notificationCheckbox->SetActive(notificationOn);
    }
    if (notificationsManager != nullptr) {
        // Switching on only lifts the flag, because the next pause or quit builds the schedule.
        // Switching off also has to withdraw reminders already put up.
        if (notificationOn) {
            notificationsManager->notificationsEnabled = true;
        } else {
            notificationsManager->DisableNotifications();
        }
    }
    ClickSound();
}

std::string Settings::MyEscapeURL(const std::string& url) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // The worst case is three characters for each byte, so the text never has to grow while it is
    // built.
    out.reserve(url.size() * 3);
    for (const char c : url) {
        // Where char is signed, the emoji's first byte 0xF0 would be negative, and shifting it
        // would give an index before the start of kHex.
        const auto byte = static_cast<unsigned char>(c);
        // A space is 0x20, which neither the range test below nor kReserved catches, so it needs
        // its own branch.
        if (byte == ' ') {
            out += "%20";
        } else if (byte < 0x20 || byte > 0x7E || kReserved.find(c) != std::string_view::npos) {
            out += '%';
            // The high four bits come first: "/" is 0x2F and becomes "%2f".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Settings::MailLink() const {
    // Without device information the mail is still built, from the description's default values.
    DeviceDescription device;
    if (const DeviceInfo* info = platform().deviceInfo) {
        device = info->Describe();
    }
    const double coins = GameManager::In != nullptr ? GameManager::In->coins : 0.0;
    std::string body = kMailIntro;
    body += "\n\n\n\n\nSystem info:";
    body += device.operatingSystem;
    body += "\nCoins: " + NumberSystem::GeneralFormat(coins);
    body += "\nApp version:" + (versionText != nullptr ? versionText->text : std::string{});
    body += "\nDevice:" + device.model;
    body += "\nDevice resulution:" + std::to_string(device.screenWidth) + " x " +
            std::to_string(device.screenHeight) + " @ " + std::to_string(device.refreshRate) + "Hz";
    // Subject and body are escaped separately, so the "?" and "&" that divide the link keep their
    // meaning, while an "&" in the version text becomes "%26" and cannot start a new field. The
    // body's line breaks become "%0a".
    return "mailto:" + supportEmail + "?subject=" + MyEscapeURL("Quillow Feedback/Bug") +
           "&body=" + MyEscapeURL(body);
}

void Settings::SendEmail() {
    if (UrlOpener* opener = platform().urlOpener) {
        if (!opener->Open(MailLink())) {
            spdlog::warn("the feedback mail could not be opened");
        }
    }
    // Reached whether or not the mail could be opened; a failure leaves only the warning.
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::SendEmail);
    }
    ClickSound();
}

}  // namespace quillow
