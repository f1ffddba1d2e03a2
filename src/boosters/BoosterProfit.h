#pragma once

#include <memory>

#include "boosters/BoosterBase.h"

namespace quillow {

class ParticleSystem;

// One more unit of ProfitBoost while the effect runs.
class BoosterProfit : public BoosterBase {
  public:
    ParticleSystem* fireworks = nullptr;

    void OnEffectStarted() override;
    void OnEffectEnded() override;

    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<BoosterProfit>(*this);
    }
};

}  // namespace quillow
