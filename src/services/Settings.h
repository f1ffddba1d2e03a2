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
// store (1 means off, so a fresh install has everything on), and the feedback mail.
class Settings : public Behaviour<Settings> {
  public:
    static constexpr const char* kMusicKey = "MusicOn";
    static constexpr const char* kSoundKey = "SoundOn";
    static constexpr const char* kVibrationKey = "VibrationOn";
    static constexpr const char* kNotificationKey = "NotificationOn";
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
    // The recipient of the feedback mail; a setting of the build.
    std::string supportEmail;

    bool musicOn = true;
    bool soundOn = true;
    bool vibrationOn = true;
    bool notificationOn = true;

    void LoadSettings();
    void OnClick_Music();
    void OnClick_Sound();
    void OnClick_Vibration();
    void OnClick_Notification();
    void SendEmail();
    // The mail link's percent escaping: every byte outside printable ASCII and every reserved
    // character becomes "%" and two lowercase hex digits; a space is "%20", never "+".
    static std::string MyEscapeURL(const std::string& url);
    // The link SendEmail opens, from the current balance, version text and device.
    std::string MailLink() const;

    void Start() override { LoadSettings(); }

  private:
    void ShowSwitch(Image* image, bool on) const;
};

}  // namespace quillow
