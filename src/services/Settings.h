#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

class AudioSource;
class GameObject;
class Image;
class MyNotificationsManager;
class Text;

// The settings panel: music, sound, vibration and notification switches kept in the preference
// store (1 means off, so a fresh install has everything on), how amounts are written, the text
// size and reduced motion (1 means large, on), and the feedback mail.
class Settings : public Behaviour<Settings> {
  public:
    static constexpr const char* kMusicKey = "MusicOn";
    static constexpr const char* kSoundKey = "SoundOn";
    static constexpr const char* kVibrationKey = "VibrationOn";
    static constexpr const char* kNotificationKey = "NotificationOn";
    // How amounts are written (0 the game's suffixes, 1 scientific, 2 engineering); a missing or
    // unknown value is the suffixes.
    static constexpr const char* kNotationKey = "Notation";
    // 0 the normal text size, 1 the large one; any other value is the normal size.
    static constexpr const char* kTextSizeKey = "TextSize";
    // 1 leaves out the frenzy's glow and blur; any other value keeps them.
    static constexpr const char* kReduceMotionKey = "ReduceMotion";
    static constexpr float kMusicOnVolume = 0.3f;
    static constexpr float kSoundOnVolume = 1.0f;

    Image* musicImage = nullptr;
    Image* soundImage = nullptr;
    Image* vibrationImage = nullptr;
    std::string btnOn;
    std::string btnOff;
    // Must be the source the sound manager plays on: the sound switch works through its volume.
    AudioSource* soundsAS = nullptr;
    AudioSource* musicAS = nullptr;
    Text* versionText = nullptr;
    MyNotificationsManager* notificationsManager = nullptr;
    GameObject* notificationCheckbox = nullptr;
    // Shows an amount in the chosen notation, so the control says what it picks.
    Text* notationText = nullptr;
    // Says the text size in use, in that size.
    Text* textSizeText = nullptr;
    Image* reduceMotionImage = nullptr;
    // The recipient of the feedback mail; a setting of the build.
    std::string supportEmail;

    bool musicOn = true;
    bool soundOn = true;
    bool vibrationOn = true;
    bool notificationOn = true;
    bool largeText = false;
    bool reduceMotion = false;

    void LoadSettings();
    void OnClick_Music();
    void OnClick_Sound();
    void OnClick_Vibration();
    void OnClick_Notification();
    // Cycles suffixes, scientific, engineering, and rewrites the amounts on screen.
    void OnClick_Notation();
    // Switches between the normal and the large text size.
    void OnClick_TextSize();
    void OnClick_ReduceMotion();
    void SendEmail();
    // The mail link's percent escaping: every byte outside printable ASCII and every reserved
    // character becomes "%" and two lowercase hex digits; a space is "%20", never "+".
    static std::string MyEscapeURL(const std::string& url);
    // The link SendEmail opens, from the current balance, version text and device.
    std::string MailLink() const;

    // The notation and the comfort settings are read before anything writes an amount, so the first
    // frame already uses it.
    void Awake() override;
    void Start() override { LoadSettings(); }

  private:
    void ShowSwitch(Image* image, bool on) const;
    void ShowNotation() const;
    void ShowTextSize() const;
};

}  // namespace quillow
