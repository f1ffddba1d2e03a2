#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Services.h"

struct SDL_Window;

namespace quillow {

// Desktop versions of the platform services, doing as much of the job as a desktop can.

// Appends one line per event to <data folder>/analytics.log: local time, service, event.
class EventLogFile {
  public:
    EventLogFile(const DataFolder& files, const Clock& clock) : files_(files), clock_(clock) {}
    void Append(const std::string& service, const std::string& line);

  private:
    const DataFolder& files_;
    const Clock& clock_;
    bool warned_ = false;
};

class LogEngineAnalytics : public EngineAnalytics {
  public:
    explicit LogEngineAnalytics(EventLogFile& log) : log_(log) {}
    void Initialize() override { log_.Append("engine", "initialize"); }
    void LogEvent(const std::string& name) override { log_.Append("engine", name); }
    // Every line is written as it comes, so nothing is ever queued.
    void Flush() override {}

  private:
    EventLogFile& log_;
};

// Initializes at once.
class LogSocialAnalytics : public SocialAnalyticsService {
  public:
    explicit LogSocialAnalytics(EventLogFile& log) : log_(log) {}
    bool IsInitialized() const override { return initialized_; }
    void Initialize(std::function<void()> onInitialized) override;
    void Activate() override { log_.Append("social", "activate"); }
    void LogEvent(const std::string& name) override { log_.Append("social", name); }

  private:
    EventLogFile& log_;
    bool initialized_ = false;
};

// The developer key is a secret: the log shows it masked.
class LogAttributionAnalytics : public AttributionAnalyticsService {
  public:
    explicit LogAttributionAnalytics(EventLogFile& log) : log_(log) {}
    void SetDeveloperKey(const std::string& devKey) override;
    void SetAppId(const std::string& appId) override;
    void Initialize(const std::string& devKey, const std::string& callbackReceiver) override;
    // All but the last four characters as "*"; a key of eight or fewer is wholly hidden.
    static std::string Masked(const std::string& secret);

  private:
    EventLogFile& log_;
};

// Keeps the reminder schedule in <data folder>/reminders.json (each entry with the local time it
// is due), rewriting the file atomically at every change, and logs each reminder. A desktop has
// no notification centre we can rely on, so nothing pops up.
class ReminderFile : public Notifications {
  public:
    struct Reminder {
        std::string due;  // local time, "YYYY-MM-DDTHH:MM:SS"
        double delaySeconds = 0.0;
        std::string title;
        std::string body;
        std::string icon;
        std::string smallIcon;
        Color tint;
    };
    static constexpr const char* kFileName = "reminders.json";

    ReminderFile(const DataFolder& files, const Clock& clock);
    void CancelAll() override;
    void Schedule(double delaySeconds, const std::string& title, const std::string& body,
                  const std::string& icon, const std::string& smallIcon, Color tint) override;
    const std::vector<Reminder>& reminders() const { return reminders_; }

  private:
    void Save() const;
    const DataFolder& files_;
    const Clock& clock_;
    std::vector<Reminder> reminders_;
};

class LogHaptics : public Haptics {
  public:
    void Play(HapticKind kind) override;
};

// Opens mail links and web pages with the desktop's handler (xdg-open), started directly with an
// argument vector, never through a shell. Other kinds of address are refused, so a stored or
// configured value can never start a local program or open a local file.
class XdgUrlOpener : public UrlOpener {
  public:
    explicit XdgUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~XdgUrlOpener() override;
    bool Open(const std::string& url) override;
    static bool Allowed(const std::string& url);
    // Opens an existing regular file, given by its absolute path, with the desktop's viewer for it.
    bool OpenFile(const std::filesystem::path& file);
    // Waits for every opener started so far (tests).
    void WaitForChildren();

  private:
    bool Spawn(const std::string& argument);
    void Reap(bool block);
    std::string program_;
    std::vector<pid_t> children_;
};

// A desktop has no share sheet: the screenshot, already saved in the data folder, is opened with
// the desktop's picture viewer so the player can pass it on, the message goes to the clipboard,
// and the log says where both are.
// The window system's clipboard through SDL; without a video subsystem there is none.
class SdlClipboard : public Clipboard {
  public:
    bool SetText(const std::string& text) override;
    std::string GetText() override;
};

class DesktopShareSheet : public ShareSheet {
  public:
    explicit DesktopShareSheet(XdgUrlOpener& opener) : opener_(opener) {}
    void Share(const std::string& filePath, const std::string& subject,
               const std::string& text) override;
    // What the last share put on the clipboard (when a clipboard was there).
    const std::string& clipboardText() const { return clipboard_; }

  private:
    XdgUrlOpener& opener_;
    std::string clipboard_;
};

// A desktop has no store application: a store address opens the store's web page for it in the
// browser, and the store's web addresses open as they are.
class DesktopAppStore : public AppStore {
  public:
    explicit DesktopAppStore(XdgUrlOpener& opener) : opener_(opener) {}
    std::string ApplicationId() const override { return kApplicationId; }
    bool OpenPage(const std::string& address) override;
    // The web page for a store address: "market://details?id=ID" and "market://search?q=TERMS"
    // (ID and TERMS of letters, digits and . _ : -), an http(s) address as it is, and an empty text
    // for anything else.
    static std::string WebPage(const std::string& address);

  private:
    XdgUrlOpener& opener_;
};

// The machine and the display the window is on.
class SdlDeviceInfo : public DeviceInfo {
  public:
    explicit SdlDeviceInfo(SDL_Window* window) : window_(window) {}
    void SetWindow(SDL_Window* window) { window_ = window; }
    DeviceDescription Describe() const override;

  private:
    SDL_Window* window_;
};

// A screen capture served by a function (the desktop host renders its scene offscreen for it).
class FunctionScreenCapture : public ScreenCapture {
  public:
    explicit FunctionScreenCapture(std::function<RgbImage()> capture)
        : capture_(std::move(capture)) {}
    RgbImage Capture() override { return capture_ ? capture_() : RgbImage{}; }

  private:
    std::function<RgbImage()> capture_;
};

}  // namespace quillow
