#pragma once

#include <memory>

#include "boosters/BoosterBase.h"

namespace quillow {

class Animator;
class ParticleSystem;

// Sets SpeedBoost to 2 while the effect runs and back to 1 after, whatever it was before; spins
// the truck's wheels meanwhile. Not part of the rotation.
class BoosterTruckSpeed : public BoosterBase {
  public:
    ParticleSystem* fireworks = nullptr;
    Animator* carWheelsAnim = nullptr;

    void OnEffectStarted() override;
    void OnEffectEnded() override;

    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<BoosterTruckSpeed>(*this);
    }
};

}  // namespace quillow
