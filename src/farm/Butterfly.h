#pragma once

#include <cstddef>

#include "farm/DriftingPictures.h"

namespace quillow {

// Pictures that drift across to their mirror image over the parent's vertical axis, then start
// again a random distance beyond where they were placed, each with a random facing.
class Butterfly : public Behaviour<Butterfly, DriftingPictures> {
  protected:
    Vec2 EndFor(Vec2 start) const override { return {-start.x, start.y}; }
    void Restart(size_t i) override;
};

}  // namespace quillow
