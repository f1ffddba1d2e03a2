#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Image;

// Pictures that each drift at one speed from where they start to an end point worked out from
// their placement, and start again on arriving. The scenery's clouds and butterflies differ only in
// that end point and in how a picture starts again.
class DriftingPictures : public Component {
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

  protected:
    // Where a picture placed at `start` drifts to.
    virtual Vec2 EndFor(Vec2 start) const = 0;
    // Puts picture `i` at its next starting point.
    virtual void Restart(size_t i) = 0;
};

}  // namespace quillow
