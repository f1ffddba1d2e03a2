#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Services.h"

namespace quillow {

// The analytics services of a back end without any vendor's: every event is a line in the data
// folder's analytics.log, so a developer can see what a player's game reported.

// Appends one line per event to <data folder>/analytics.log: local time, service, event.
class EventLogFile {
  public:
    static constexpr const char* kFileName = "analytics.log";

    // With `maxBytes` above 0 the log never grows past it: before a line would take it over, the
    // oldest lines are dropped, keeping the newest ones that fill at most half of it.
    EventLogFile(const DataFolder& files, const Clock& clock, size_t maxBytes = 0)
        : files_(files), clock_(clock), maxBytes_(maxBytes) {}
    void Append(const std::string& service, const std::string& line);

  private:
    // Rewrites the log with its newest lines so that `incoming` more bytes fit; false when the
    // log could not be read or rewritten.
    bool MakeRoom(size_t incoming);

    const DataFolder& files_;
    const Clock& clock_;
    size_t maxBytes_;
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

}  // namespace quillow
