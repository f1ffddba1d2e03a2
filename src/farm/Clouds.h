#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Image;

// Pictures that drift through the parent's origin to their mirror image, then start again a
// random distance down and left of where they were placed, each with a fresh random turn and one
// of the cloud pictures.
class Clouds : public Behaviour<Clouds> {
  public:
    int32_t speed = 0;
    // The first letter is a Cyrillic es, as the scene files name it.
    std::vector<Image*> сlouds;
    std::vector<Vec2> startPos;
    std::vector<Vec2> endPos;
    int32_t maxDeviation = 400;
    std::vector<std::string> typesClouds;

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void Restart(size_t i);
};

}  // namespace quillow
