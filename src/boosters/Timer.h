#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace quillow {

class Animator;
class BoosterBase;
class Image;
class Text;

// Runs one booster button through its offer (a shrinking ring; a tap asks for a video), its
// effect (a minutes-and-seconds countdown on real time) and the idle state after either.
class Timer : public Behaviour<Timer> {
  public:
    enum class State : int32_t {
        Timer = 0,
        WaitingToActivate = 1,
        Activated = 2,
    };

    Text* timerText = nullptr;
    float effectDuration = 90.0f;
    Image* buttonImage = nullptr;
    // The booster kind on this object; found at creation if the scene left it empty.
    BoosterBase* booster = nullptr;
    State state = State::Timer;
    float currentTimer = 0.0f;
    float durationPossibleActivation = 20.0f;
    Image* circleFillBar = nullptr;
    Image* blackCircleFillBar = nullptr;
    Animator* GrowButton = nullptr;
    Image* advertisingBadge = nullptr;
    Image* RayImage = nullptr;

    // Opens the offer; the caller sets `currentTimer` first.
    void StartTimer();
    // For the booster's control: the next ReloadBoosters reward goes to this timer.
    void SetSelectedBooster();
    // Starts the effect whatever the state.
    void OnClick_Activate();
    // Restarts a running effect at its full length, or ends an offer within two frames.
    void FinishTimer();
    static std::string FloatToTime(float toConvert);

    static const char* StateName(State s);

    void Awake() override;
    void Update() override;

  private:
    void DisplayBoosterName();
    void SetButtonEnabled(bool value);
    BoosterBase& Booster();
};

}  // namespace quillow
