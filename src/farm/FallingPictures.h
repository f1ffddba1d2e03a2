#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Random.h"

namespace quillow {

class Image;

// The weather of a season: pictures (snowflakes, leaves) that fall down a band of the screen, each
// at its own pace and swaying from side to side on its own beat, and start again at the top at a
// fresh place once they are below the bottom. Scenery only: it draws from a source of its own, so
// the game's random draws are the same with or without it.
class FallingPictures : public Behaviour<FallingPictures> {
  public:
    std::vector<Image*> pictures;
    // Units per second downward, before each picture's own pace of 0.7 to 1.3 times.
    float speed = 0.0f;
    // Units either side of a picture's line of fall.
    float sway = 0.0f;
    // Seconds for one sway there and back; at least 0.1.
    float swayPeriod = 3.0f;
    // The band the pictures fall through, in the parent's units: from `top` to `bottom`, within
    // `halfWidth` either side of the parent's origin.
    float top = 0.0f;
    float bottom = 0.0f;
    float halfWidth = 0.0f;
    uint64_t seed = 1;

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    struct Fall {
        float x = 0.0f;
        float y = 0.0f;
        float phase = 0.0f;
        float pace = 1.0f;
    };
    void Place(Fall& fall);
    void Show(size_t i);

    std::vector<Fall> falls_;
    Random random_;
    float time_ = 0.0f;
};

}  // namespace quillow
