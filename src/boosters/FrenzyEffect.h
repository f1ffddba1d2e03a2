#pragma once

#include "platform/Component.h"

namespace quillow {

class BloomOptimized;
class BlurOptimized;

// Switches the screen-wide glow and blur of the scene's camera on and off; with reduced motion the
// frenzy runs as long but without them.
class FrenzyEffect : public Behaviour<FrenzyEffect> {
  public:
    static inline FrenzyEffect* Instance = nullptr;
    static void ResetStatics() { Instance = nullptr; }

    BloomOptimized* bloomOptimized = nullptr;
    BlurOptimized* blurOptimized = nullptr;

    void Enable();
    void Disable();
    // Whether a frenzy is running, whatever the effects show.
    bool running() const { return running_; }
    // Shows the running frenzy again after the reduced-motion setting changed.
    void ApplyComfort() { Set(running_); }

    void Awake() override { Instance = this; }
    void Start() override;
    void OnDestroy() override;

  private:
    void Set(bool value);

    bool running_ = false;
};

}  // namespace quillow
