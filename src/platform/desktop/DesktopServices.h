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

class LogShareSheet : public ShareSheet {
  public:
    void Share(const std::string& filePath, const std::string& subject,
               const std::string& text) override;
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
    // Waits for every opener started so far (tests).
    void WaitForChildren();

  private:
    void Reap(bool block);
    std::string program_;
    std::vector<pid_t> children_;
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
