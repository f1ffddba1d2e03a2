#pragma once

#include "platform/Component.h"

namespace quillow {

class BloomOptimized;
class BlurOptimized;

// Switches the screen-wide glow and blur of the scene's camera on and off.
class FrenzyEffect : public Behaviour<FrenzyEffect> {
  public:
    static inline FrenzyEffect* Instance = nullptr;
    static void ResetStatics() { Instance = nullptr; }

    BloomOptimized* bloomOptimized = nullptr;
    BlurOptimized* blurOptimized = nullptr;

    void Enable();
    void Disable();

    void Awake() override { Instance = this; }
    void Start() override;
    void OnDestroy() override;

  private:
    void Set(bool value);
};

}  // namespace quillow
