#pragma once

#include <memory>

#include "boosters/BoosterBase.h"

namespace quillow {

class ParticleSystem;

// A tenth of a unit more SpeedBoost (each worker's extra step a frame) while the effect runs.
class BoosterSpeed : public BoosterBase {
  public:
    ParticleSystem* fireworks = nullptr;

    void OnEffectStarted() override;
    void OnEffectEnded() override;

    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<BoosterSpeed>(*this);
    }
};

}  // namespace quillow
