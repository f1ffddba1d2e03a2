#pragma once

#include "platform/Component.h"
#include "platform/Input.h"

namespace quillow {

// Hold-to-repeat on an upgrade control: one purchase at pointer down, then one every
// `timeForClickNextUpdate` seconds while the pointer stays down.
class OtherUpdateBehavior : public Behaviour<OtherUpdateBehavior>,
                            public IPointerDownHandler,
                            public IPointerUpHandler {
  public:
    bool Pressed = false;
    float Timer = 0.0f;
    float timeForClickNextUpdate = 0.25f;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Update() override;

  private:
    void Buy();
};

}  // namespace quillow
