/*
 * Runs a booster button as a state machine in which the offer and the effect share one countdown,
 * currentTimer. StartTimer opens the offer, OnClick_Activate starts the effect, and Update counts
 * either down and ends it in WaitingToActivate. The BoosterBase is told of each start and end and
 * supplies what the booster does. Images and texts the scene left out are skipped, but a missing
 * booster kind throws.
 */
#include "boosters/Timer.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "ads/AdsManager.h"
#include "boosters/BoosterBase.h"
#include "boosters/BoosterGrow.h"
#include "boosters/BoosterProfit.h"
#include "boosters/BoosterSpeed.h"
#include "boosters/BoostersManager.h"
#include "boosters/InfoAnimationBooster.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Ui.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

void Show(Image* image, bool value) {
    if (image != nullptr) {
        image->SetEnabled(value);
    }
}

void Fill(Image* image, float value) {
    if (image != nullptr) {
        image->fillAmount = value;
    }
}

// A whole number of at least two digits, the sign before the padding ("-01").
std::string TwoDigits(float whole) {
    const long n = std::lround(whole);
    std::string digits = std::to_string(std::labs(n));
    if (digits.size() < 2) {
        digits.insert(0, 2 - digits.size(), '0');
    }
    return n < 0 ? "-" + digits : digits;
}

}  // namespace

const char* Timer::StateName(State s) {
    switch (s) {
        case State::Timer:
            return "Timer";
        case State::WaitingToActivate:
            return "WaitingToActivate";
        case State::Activated:
            return "Activated";
    }
    return "";
}

// Rounds down to whole seconds: 75.9 gives 1 minute and 15 seconds, shown as "01:15".
std::string Timer::FloatToTime(float toConvert) {
    const float minutes = std::floor(toConvert / 60.0f);
    const float seconds = std::fmod(std::floor(toConvert), 60.0f);
    return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

void Timer::Awake() {
    if (booster == nullptr) {
        booster = gameObject->GetComponent<BoosterBase>();
    }
}

// Repeats Awake's lookup for calls that come before it, and throws rather than return nothing, so
// callers use the reference unchecked.
BoosterBase& Timer::Booster() {
    if (booster == nullptr) {
        booster = gameObject->GetComponent<BoosterBase>();
    }
    if (booster == nullptr) {
        throw std::logic_error("scene set-up: booster timer \"" + gameObject->Path() +
                               "\" has no booster kind on its object");
    }
    return *booster;
}

void Timer::SetButtonEnabled(bool value) {
    if (buttonImage == nullptr) {
        return;
    }
    if (auto* button = buttonImage->gameObject->GetComponent<Button>()) {
        button->SetEnabled(value);
    }
}

void Timer::StartTimer() {
    Show(RayImage, true);
    Show(advertisingBadge, true);
    if (GrowButton != nullptr) {
        GrowButton->SetEnabled(true);
    }
    Fill(blackCircleFillBar, 1.0f);
    state = State::Timer;
    // The state is already Timer when the booster hears of the start.
    Booster().OnTimerStarted();
    SetButtonEnabled(true);
    Fill(circleFillBar, 1.0f);
    Show(circleFillBar, true);
    DisplayBoosterName();
}

// The checks do not exclude each other: with several kinds on the object, the last match in the
// order profit, speed, grow sets the text.
void Timer::DisplayBoosterName() {
    if (timerText == nullptr) {
        return;
    }
    if (gameObject->GetComponent<BoosterProfit>() != nullptr) {
        timerText->text = "x2 PROFIT";
    }
    if (gameObject->GetComponent<BoosterSpeed>() != nullptr) {
        timerText->text = "x2 SPEED";
    }
    if (gameObject->GetComponent<BoosterGrow>() != nullptr) {
        timerText->text = "100% CROPS GROWN";
    }
}

void Timer::SetSelectedBooster() {
    if (AdsManager::In != nullptr) {
        AdsManager::In->selectedBooster = this;
    }
}

void Timer::Update() {
    const GameTime& time = Time();
    // The game runs on under the video, so an offer whose video is playing must not run out
    // before the video's answer, or a late reward would start an effect on a hidden button.
    const bool videoPlaying = AdsManager::In != nullptr &&
                              AdsManager::In->selectedBooster == this &&
                              AdsManager::In->AwaitsAnswer(VideoType::ReloadBoosters);
    if (state == State::Timer && !videoPlaying) {
        // Tested before the subtraction, so the frame that crosses zero only counts down and the
        // next one ends the offer. With 0.01 s left and frames of 0.016 s, the first leaves -0.006
        // and the second takes the else branch.
        if (currentTimer >= 0.0f) {
            currentTimer -= time.deltaTime;
            // The same as currentTimer / durationPossibleActivation: with 5 s of 20 left, 20 / 5
            // is 4 and 1 / 4 fills a quarter of the ring.
            Fill(circleFillBar, 1.0f / (durationPossibleActivation / currentTimer));
        } else {
            state = State::WaitingToActivate;
            Booster().OnTimerEnded();
        }
    }
    if (state == State::Activated) {
        if (currentTimer >= 0.0f) {
            // Dividing by the time scale gives real seconds: at scale 2, a frame of 0.032 game
            // seconds takes 0.016 from the effect. The offer above runs on game time instead.
            currentTimer -= time.deltaTime / time.timeScale;
            if (timerText != nullptr) {
                timerText->text = FloatToTime(currentTimer);
            }
            Fill(blackCircleFillBar, 1.0f / (effectDuration / currentTimer));
        } else {
            // Called while the state is still Activated, and the next line overwrites any state
            // set during the call. At the offer's end the order is reversed.
            Booster().OnEffectEnded();
            state = State::WaitingToActivate;
        }
    }
}

void Timer::OnClick_Activate() {
    if (InfoAnimationBooster::In != nullptr && BoostersManager::In != nullptr &&
        !BoostersManager::In->types.empty()) {
        const auto& types = BoostersManager::In->types;
        const auto index = static_cast<size_t>(BoostersManager::In->currentIndexBooster);
        // currentIndexBooster is a place in the rotation, not a booster type, so the type is
        // looked up. A negative index becomes a huge one in the cast, and at() throws for it as
        // for one past the end.
        InfoAnimationBooster::In->LaunchAnimationInfoBooster(types.at(index));
    }
    Show(advertisingBadge, false);
    Show(RayImage, false);
    if (GrowButton != nullptr) {
        GrowButton->SetEnabled(false);
        GrowButton->gameObject->localScale = {1.0f, 1.0f};
    }
    Show(circleFillBar, false);
    state = State::Activated;
    Booster().OnEffectStarted();
    // Read after OnEffectStarted, so a change to effectDuration made in that call already counts.
    currentTimer = effectDuration;
    SetButtonEnabled(false);
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(Sounds::BoosterActivated);
    }
}

void Timer::FinishTimer() {
    switch (state) {
        case State::Activated:
            currentTimer = effectDuration;
            break;
        case State::Timer:
            // Just above zero, so the offer still ends through Update and the booster gets its
            // OnTimerEnded. While this timer's video is playing, the countdown stays held.
            currentTimer = 0.01f;
            break;
        case State::WaitingToActivate:
            break;
    }
}

}  // namespace quillow
