/*
 * Scripted versions of the advertising, screen capture and remote configuration services, which
 * answer from public fields instead of a real back end. Showing a video only queues its events,
 * and repeated pumping hands them to the registered handlers one at a time. A configuration fetch
 * likewise finishes through polling, after a set number of polls. Counters and lists record what
 * was asked and delivered.
 */
#include "platform/headless/FakeServices.h"

namespace quillow {

void FakeAdMediation::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
    std::string line = "Init " + appKey;
    // Indexed by the numeric value of AdUnit, so the order here has to follow that enum's.
    static const char* names[] = {"RewardedVideo", "Interstitial", "Offerwall", "Banner"};
    for (AdUnit u : units) {
        line += std::string(" ") + names[static_cast<int>(u)];
    }
    calls.push_back(line);
}

void FakeAdMediation::Push(const std::string& name, std::function<void()> call) {
    queue_.push_back(Queued{name, std::move(call), pumps_});
}

void FakeAdMediation::FailBannerLoad(AdError error) {
    Push("BannerLoadFailed", [this, error] {
        if (events_.onBannerAdLoadFailed)
            events_.onBannerAdLoadFailed(error);
    });
}

// The outcome is read now, so changing it later affects only later shows. Handlers are looked up
// when an event is delivered, so ones set after this call still receive it.
void FakeAdMediation::ShowRewardedVideo() {
    const std::string placement = "DefaultRewardedVideo";
    calls.push_back("ShowRewardedVideo");
    auto push = [this](const std::string& name, std::function<void()> call) {
        Push(name, std::move(call));
    };
    auto opened = [this] {
        if (events_.onRewardedVideoAdOpened)
            events_.onRewardedVideoAdOpened();
    };
    auto started = [this] {
        if (events_.onRewardedVideoAdStarted)
            events_.onRewardedVideoAdStarted();
    };
    auto ended = [this] {
        if (events_.onRewardedVideoAdEnded)
            events_.onRewardedVideoAdEnded();
    };
    auto rewarded = [this, placement] {
        if (events_.onRewardedVideoAdRewarded)
            events_.onRewardedVideoAdRewarded(placement);
    };
    auto closed = [this] {
        if (events_.onRewardedVideoAdClosed)
            events_.onRewardedVideoAdClosed();
    };
    switch (outcome) {
        case VideoOutcome::Watched:
            push("Opened", opened);
            push("Started", started);
            push("Ended", ended);
            push("Rewarded", rewarded);
            push("Closed", closed);
            break;
        case VideoOutcome::Closed:
            push("Opened", opened);
            push("Started", started);
            push("Closed", closed);
            break;
        case VideoOutcome::Failed:
            push("ShowFailed", [this] {
                if (events_.onRewardedVideoAdShowFailed) {
                    events_.onRewardedVideoAdShowFailed(AdError{509, "No ads to show"});
                }
            });
            break;
        // The reward arrives after the close here, so a game that settles the result on closing
        // meets the late order too.
        case VideoOutcome::ClosedThenRewarded:
            push("Opened", opened);
            push("Started", started);
            push("Closed", closed);
            push("Rewarded", rewarded);
            break;
    }
}

void FakeAdMediation::Pump() {
    ++pumps_;
    // An event queued after 5 pumps is held back by pump 6, since 5 + 1 >= 6, and delivered by
    // pump 7. Later events wait behind the front one, which keeps their order.
    if (queue_.empty() || queue_.front().queuedAt + 1 >= pumps_) {
        return;
    }
    // Removed from the queue before it runs, so a handler that shows another video or asks for
    // pending events finds the queue already without it.
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    delivered.push_back(next.name);
    next.call();
}

RgbImage FakeScreenCapture::Capture() {
    ++captures;
    if (source) {
        return source();
    }
    RgbImage img;
    img.width = width;
    img.height = height;
    // The cast comes first so that the product is worked out in size_t; the default 108 x 192
    // gives 62208 bytes, three a pixel.
    img.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    for (size_t i = 0; i < img.pixels.size(); i += 3) {
        img.pixels[i] = 120;
        img.pixels[i + 1] = 190;
        img.pixels[i + 2] = 90;
    }
    return img;
}

// A start during a running fetch is ignored: it neither resets the polls nor counts as a fetch.
void FakeRemoteConfig::Start() {
    if (running_) {
        return;
    }
    running_ = true;
    polls_ = 0;
    ++fetches;
}

std::optional<RemoteFetch> FakeRemoteConfig::Take() {
    // With a latency of 2, the first two polls return nothing and the third the outcome; with 0
    // the first does. Polls made while nothing runs are not counted.
    if (!running_ || polls_++ < latencyPolls) {
        return std::nullopt;
    }
    // Each fetch gives its outcome once; further polls return nothing until the next Start.
    running_ = false;
    RemoteFetch outcome;
    // Looked at only now, so a document set while the fetch is running is still served.
    if (document) {
        outcome.ok = true;
        outcome.document = *document;
    } else {
        outcome.error = failure;
    }
    return outcome;
}

}  // namespace quillow
