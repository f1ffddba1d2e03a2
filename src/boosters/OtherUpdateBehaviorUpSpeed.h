#pragma once

#include "platform/Component.h"
#include "platform/Input.h"

namespace quillow {

// Hold-to-repeat on an upgrade control (one purchase at pointer down, then one every
// `timeForClickNextUpdate` seconds while held), and the worker speed-up, which reports a
// speed-up to every worker of the SetupWorld on its own object.
class OtherUpdateBehaviorUpSpeed : public Behaviour<OtherUpdateBehaviorUpSpeed>,
                                   public IPointerDownHandler,
                                   public IPointerUpHandler {
  public:
    bool Pressed = false;
    float Timer = 0.0f;
    float timeForClickNextUpdate = 0.25f;

    void BoostWorkers();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Update() override;

  private:
    // The upgrade control's purchase on this object; nothing when it has none.
    void ChangeUpdate();
};

}  // namespace quillow
