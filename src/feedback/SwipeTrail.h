#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Image;

// A short trail of sparkles behind the finger while it swipes: one sparkle every `spacing` units
// of the finger's path, each shrinking and fading over `lifetime` seconds. A tap that does not
// move leaves none. The sparkles come from a fixed pool, reused oldest first.
class SwipeTrail : public Behaviour<SwipeTrail> {
  public:
    std::vector<Image*> sparkles;
    float spacing = 40.0f;
    float lifetime = 0.35f;

    // How many sparkles are showing now.
    int Showing() const;

    void Start() override;
    void Update() override;

  private:
    void Drop(Vec2 at);

    std::vector<float> age_;
    size_t next_ = 0;
    Vec2 last_;
    bool tracking_ = false;
};

}  // namespace quillow
