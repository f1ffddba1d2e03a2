#pragma once

#include "platform/Component.h"
#include "services/VibrateType.h"

namespace quillow {

// Short haptic feedback through the platform's haptics service; can be switched off.
class VibrationsManager : public Behaviour<VibrationsManager> {
  public:
    static inline VibrationsManager* Instance = nullptr;
    static void ResetStatics() { Instance = nullptr; }

    bool _enabled = true;

    void Vibrate(VibrateType type);
    void EnableVibration() { _enabled = true; }
    void DisableVibration() { _enabled = false; }

    void Awake() override { Instance = this; }
    void OnDestroy() override;
};

}  // namespace quillow
