#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "farm/DriftingPictures.h"

namespace quillow {

// Pictures that drift through the parent's origin to their mirror image, then start again a
// random distance down and left of where they were placed, each with a fresh random turn and one
// of the cloud pictures.
class Clouds : public Behaviour<Clouds, DriftingPictures> {
  public:
    std::vector<std::string> typesClouds;

  protected:
    Vec2 EndFor(Vec2 start) const override { return {-start.x, -start.y}; }
    void Restart(size_t i) override;
};

}  // namespace quillow
