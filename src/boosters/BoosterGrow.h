#pragma once

#include <memory>

#include "boosters/BoosterBase.h"

namespace quillow {

class ParticleSystem;

// One more unit of GrowBoost (twice the growth at the neutral 1) while the effect runs.
class BoosterGrow : public BoosterBase {
  public:
    ParticleSystem* fireworks = nullptr;

    void OnEffectStarted() override;
    void OnEffectEnded() override;

    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<BoosterGrow>(*this);
    }
};

}  // namespace quillow
