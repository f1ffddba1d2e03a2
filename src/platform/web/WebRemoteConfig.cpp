/*
 * Runs one configuration fetch at a time, known by the page's number for it, where 0 means none is
 * under way. Start() either begins a fetch or stores a refusal as the outcome. Take() polls, turns
 * an ended fetch into an outcome through Finish(), and hands each outcome out once.
 */
#include "platform/web/WebRemoteConfig.h"

#include <spdlog/spdlog.h>

#include <utility>

extern "C" {
// src/platform/web/js/fetch.js
int quillow_fetch_start(const char* url, int timeoutMs, int maxBytes);
int quillow_fetch_state(int fetch);
int quillow_fetch_length(int fetch);
void quillow_fetch_copy(int fetch, char* to);
void quillow_fetch_forget(int fetch);
}

namespace quillow {

namespace {

enum FetchState { kRunning = 0, kDone = 1, kFailed = 2, kTooLarge = 3 };

}  // namespace

WebRemoteConfig::WebRemoteConfig(std::string url, double timeoutSeconds)
    : url_(std::move(url)), timeoutMs_(RemoteConfigTimeoutMs(timeoutSeconds)) {}

WebRemoteConfig::~WebRemoteConfig() {
    if (fetch_ != 0) {
        quillow_fetch_forget(fetch_);
    }
}

// Setting the number back to 0 lets Start() begin another fetch and keeps the destructor from
// forgetting this one twice.
void WebRemoteConfig::Finish(RemoteFetch outcome) {
    if (fetch_ != 0) {
        quillow_fetch_forget(fetch_);
        fetch_ = 0;
    }
    LogRemoteConfigOutcome(url_, outcome);
    outcome_ = std::move(outcome);
}

void WebRemoteConfig::Start() {
    if (fetch_ != 0) {
        return;
    }
    // Drops an earlier outcome nobody took, so it cannot pass for the new fetch's.
    outcome_.reset();
    if (auto refusal = RemoteConfigRefusal(url_)) {
        // Said once, as a warning: an address of another kind is a mistake in the settings.
        spdlog::warn("remote configuration: not fetching \"{}\": {}", url_, *refusal);
        // A refusal takes the same way out as a finished fetch: the next Take() returns it.
        RemoteFetch refused;
        refused.error = std::move(*refusal);
        outcome_ = std::move(refused);
        return;
    }
    fetch_ = quillow_fetch_start(url_.c_str(), static_cast<int>(timeoutMs_),
                                 static_cast<int>(kRemoteConfigMaxBytes));
    spdlog::info("remote configuration: fetching {}", url_);
}

std::optional<RemoteFetch> WebRemoteConfig::Take() {
    if (fetch_ != 0) {
        const int state = quillow_fetch_state(fetch_);
        if (state != kRunning) {
            const int length = quillow_fetch_length(fetch_);
            // One spare byte is added for the copy and dropped again: a length of 5 gives a buffer
            // of 6 and a string of 5. A negative length counts as 0.
            std::string bytes(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
            quillow_fetch_copy(fetch_, bytes.data());
            bytes.pop_back();
            RemoteFetch outcome;
            if (state == kDone) {
                outcome = RemoteConfigReceived(std::move(bytes));
            } else if (state == kTooLarge) {
                outcome.error = RemoteConfigTooLarge();
            } else {
                // After a failure the copied bytes are the error message, not a document.
                outcome.error = bytes.empty() ? "the fetch failed" : std::move(bytes);
            }
            Finish(std::move(outcome));
        }
    }
    auto outcome = std::move(outcome_);
    // A moved-from optional still holds a value, so without this the next Take() would return a
    // hollow outcome.
    outcome_.reset();
    return outcome;
}

}  // namespace quillow
