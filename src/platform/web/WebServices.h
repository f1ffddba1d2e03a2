#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/EventLog.h"
#include "platform/Platform.h"
#include "platform/ReminderFile.h"
#include "platform/Services.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebRemoteConfig.h"

namespace quillow {

// The page's versions of the platform services, each doing as much of the job as a browser can
// (src/platform/web/js/services.js).

// Writes with the browser's clipboard. A page cannot read the clipboard when it likes, so the
// text is asked for in a box the player pastes into, offered with what was last pasted into the
// page or copied by the game.
class WebClipboard : public Clipboard {
  public:
    // True when the browser took the text to write; a refusal it gives later is only logged.
    bool SetText(const std::string& text) override;
    // Empty when the player cancelled the box.
    std::string GetText() override;
};

// Mail links open the mail program, web pages a new tab with no way back into the game's page;
// other kinds of address are refused, as on the desktop.
class WebUrlOpener : public UrlOpener {
  public:
    bool Open(const std::string& url) override;
};

// A page has no store application: a store address opens the store's web page for it.
class WebAppStore : public AppStore {
  public:
    explicit WebAppStore(UrlOpener& opener) : opener_(opener) {}
    std::string ApplicationId() const override { return kApplicationId; }
    bool OpenPage(const std::string& address) override;

  private:
    UrlOpener& opener_;
};

// The browser's share sheet with the screenshot where it takes files; elsewhere the screenshot is
// downloaded and the message copied.
class WebShareSheet : public ShareSheet {
  public:
    // A screenshot larger than this is not read (the game's are well under a megabyte).
    static constexpr size_t kMaxPictureBytes = 32 * 1024 * 1024;
    void Share(const std::string& filePath, const std::string& subject,
               const std::string& text) override;
};

// The device's vibration where it has one (phones); a short buzz for each kind.
class WebHaptics : public Haptics {
  public:
    void Play(HapticKind kind) override;
    static int Milliseconds(HapticKind kind);
};

// The reminder schedule kept in the data folder as on the desktop; while the page stays open a
// reminder that falls due is shown as a notification, if the player has allowed the page's
// notifications (the game never asks).
class WebNotifications : public Notifications {
  public:
    WebNotifications(const DataFolder& files, const Clock& clock) : schedule_(files, clock) {}
    void CancelAll() override;
    void Schedule(double delaySeconds, const std::string& title, const std::string& body,
                  const std::string& icon, const std::string& smallIcon, Color tint) override;
    const ReminderFile& schedule() const { return schedule_; }

  private:
    ReminderFile schedule_;
};

// The browser (its user agent), the screen in device pixels and the display's refresh rate as the
// page measured it.
class WebDeviceInfo : public DeviceInfo {
  public:
    DeviceDescription Describe() const override;
};

// Owns every service of the page but the adverts and the screen capture, and points the game's
// platform at them.
class WebServices {
  public:
    // The analytics log is kept to this size: it lives in the browser's storage.
    static constexpr size_t kEventLogBytes = 256 * 1024;

    WebServices(const DataFolder& files, const Clock& clock);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    // Reads the configuration source's settings from the game's data; an error text when they
    // are missing or wrong.
    std::optional<std::string> Open(const std::filesystem::path& assetsDir);
    // Sets every service it owns on `platform`.
    void Wire(Platform& platform);
    // Once a frame, before the game's.
    void Update();
    // The page hidden or shown again.
    void SetPaused(bool paused);

    WebAudio& audio() { return audio_; }

    // For the page's test hook: a fetch like the game's, of another address (with the settings'
    // time limit unless `timeoutSeconds` is above 0).
    void StartProbe(const std::string& url, double timeoutSeconds);
    std::optional<RemoteFetch> TakeProbe();

  private:
    WebAudio audio_;
    EventLogFile eventLog_;
    LogEngineAnalytics engineAnalytics_{eventLog_};
    LogSocialAnalytics socialAnalytics_{eventLog_};
    LogAttributionAnalytics attributionAnalytics_{eventLog_};
    WebNotifications notifications_;
    WebShareSheet shareSheet_;
    WebClipboard clipboard_;
    WebHaptics haptics_;
    WebUrlOpener urlOpener_;
    WebAppStore appStore_{urlOpener_};
    WebDeviceInfo deviceInfo_;
    RemoteConfigSettings remoteSettings_;
    std::unique_ptr<WebRemoteConfig> remoteConfig_;
    std::unique_ptr<WebRemoteConfig> probe_;
};

}  // namespace quillow
