#pragma once

#include "devtools/SingletonBehaviour.h"
#include "panels/Shine.h"
#include "platform/Component.h"

namespace quillow {

class ShineEffect;

// Starts and stops the shines of the named controls, each only if its shine is enabled in the
// scene. One per scene (`In`): a second one removes itself and reports the error to the log.
class ShiningManager : public SingletonBehaviour<ShiningManager> {
  public:
    bool minionShineEnable = false;
    bool upradesShineEnable = false;
    bool dressingRoomShineEnable = false;
    bool boxShineEnable = false;
    bool welcomeBundleShineEnable = false;

    ShineEffect* minionBtn = nullptr;
    ShineEffect* upgradesBtn = nullptr;
    ShineEffect* dressingRoomBtn = nullptr;
    ShineEffect* boxIndicator = nullptr;
    ShineEffect* welcomeBundleBadge = nullptr;

    // Starts the control's shine when its flag is set; `MessageUs` and other values do nothing.
    void StartShine(Shine shine);
    // Stops the control's shine whatever its flag; `MessageUs` and other values do nothing.
    void StopShine(Shine shine);

    // The effect and the flag of a control; null for `MessageUs` and other values.
    ShineEffect* EffectOf(Shine shine) const;
    bool EnabledOf(Shine shine) const;
};

// Scene glue: asks the shine manager for a control's shine while this object is shown.
class ShineWhileShown : public Behaviour<ShineWhileShown> {
  public:
    Shine shine = Shine::MessageUs;

    void OnEnable() override;
    // An object shown during the scene's own creation steps, before the manager is published,
    // asks again on its first frame.
    void Start() override;
    void OnDisable() override;
};

}  // namespace quillow
