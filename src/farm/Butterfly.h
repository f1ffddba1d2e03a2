#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Image;

// Pictures that drift across to their mirror image over the parent's vertical axis, then start
// again a random distance beyond where they were placed, each with a random facing.
class Butterfly : public Behaviour<Butterfly> {
  public:
    int32_t speed = 0;
    // The first letter is a Cyrillic es, as the scene files name it.
    std::vector<Image*> сlouds;
    std::vector<Vec2> startPos;
    std::vector<Vec2> endPos;
    int32_t maxDeviation = 400;

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void Restart(size_t i);
};

}  // namespace quillow
