#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

namespace quillow {

class ParticleSystem;

// Plays the coin particle burst for five seconds on request.
class Effects : public Behaviour<Effects> {
  public:
    static inline Effects* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    // Keep it on another object than this component: switching it off must not end the routine
    // that switches it off.
    ParticleSystem* coinEffect = nullptr;

    // Each call schedules its own stop, so the first call's stop ends a burst restarted within 5 s.
    void PlayCoinEffect();

    void Awake() override { In = this; }
    void OnDestroy() override;

  private:
    Routine StopAfterFiveSeconds();
};

}  // namespace quillow
