#include "persistence/TimeBoostOffline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ads/AdsManager.h"
#include "analytics/AnalyticsManager.h"
#include "persistence/SaveManager.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

// SECONDS taken from a count of whole seconds, worked out wide so that a time away of centuries
// (a damaged quit time) or a damaged stock cannot wrap around; the result stays an int.
int SecondsLess(int count, double seconds) {
    const double whole = std::isfinite(seconds) ? std::clamp(std::trunc(seconds), -4e9, 4e9) : 0.0;
    const int64_t left = int64_t{count} - static_cast<int64_t>(whole);
    return static_cast<int>(std::clamp<int64_t>(left, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

void TimeBoostOffline::Rebase() {
    timeStart = platform().clock->Now();
    lastSeen_ = timeStart;
}

void TimeBoostOffline::Start() {
    Rebase();
    ClosedSeconds = SecondsLess(ClosedSeconds, TimeDifference);
    // A restored stock near the cap must not let another video waste its hours.
    CheckStatusButton();
}

void TimeBoostOffline::UpSpeedBoost() {
    if (AdsManager::In != nullptr) {
        AdsManager::In->ShowRewardedVideo(VideoType::TimeBoostOffline);
    }
}

void TimeBoostOffline::RestartCountdown() {
    Rebase();
    ClosedSeconds = SecondsLess(ClosedSeconds, TimeDifference);
    Refresh();
}

void TimeBoostOffline::Update() {
    Refresh();
}

void TimeBoostOffline::Refresh() {
    const LocalTime now = platform().clock->Now();
    if (now.ticks < lastSeen_.ticks) {
        // The clock went back: keep the seconds left at the last reading, count on from now.
        ClosedSeconds = SecondsLess(ClosedSeconds, lastSeen_.SecondsSince(timeStart));
        timeStart = now;
    }
    lastSeen_ = now;
    currentTimer = now.SecondsSince(timeStart);
    const int remaining = SecondsLess(ClosedSeconds, currentTimer);
    TotalSecons = std::clamp(remaining, 0, maxTime);
    // Locked near the cap, the control opens again once the stock has run down far enough for
    // another video to fit under it; otherwise it would stay locked for as long as the game runs.
    if (buttonBoost != nullptr) {
        buttonBoost->interactable = remaining < maxTime - addedSeconds;
    }
    if (barTime != nullptr) {
        barTime->fillAmount = static_cast<float>(TotalSecons) / static_cast<float>(maxTime);
    }
    if (timeText != nullptr) {
        const int h = TotalSecons / 3600;
        const int m = TotalSecons % 3600 / 60;
        const int s = TotalSecons % 3600 % 60;
        timeText->text =
            std::to_string(h) + "h:" + std::to_string(m) + "m:" + std::to_string(s) + "s";
    }
}

void TimeBoostOffline::OnVideoWatched() {
    Rebase();
    ClosedSeconds = SecondsLess(TotalSecons, -static_cast<double>(addedSeconds));
    CheckStatusButton();
    Refresh();
    // The stock is stored only with the game; a quit before the next coin change would lose the
    // hours the player watched a video for.
    if (SaveManager::In != nullptr) {
        SaveManager::In->Save();
    }
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::VideoTimeBoostOffline);
    }
}

void TimeBoostOffline::CheckStatusButton() {
    if (buttonBoost != nullptr) {
        buttonBoost->interactable = ClosedSeconds < maxTime - addedSeconds;
    }
}

void TimeBoostOffline::OnDestroy() {
    // The next scene keeps counting from what was last shown, not from this countdown's old base.
    if (state().started) {
        ClosedSeconds = TotalSecons;
    }
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
