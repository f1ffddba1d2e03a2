#pragma once

#include "platform/Component.h"

namespace quillow {

class ParticleSystem;

// A burst of sparkles wherever the screen is first touched.
class Bubble : public Behaviour<Bubble> {
  public:
    ParticleSystem* particle = nullptr;

    void Update() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace quillow
