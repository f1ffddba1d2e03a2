/*
 * Turns a held pointer into repeated purchases: the press buys at once, then Update sums frame
 * time and buys through the UIUpdateBehavior on the same object.
 */
#include "core/OtherUpdateBehavior.h"

#include "core/UIUpdateBehavior.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"

namespace quillow {

void OtherUpdateBehavior::Buy() {
    if (auto* behaviour = gameObject->GetComponent<UIUpdateBehavior>()) {
        behaviour->ChangeUpdate();
    }
}

void OtherUpdateBehavior::OnPointerDown(PointerEventData& /*e*/) {
    Pressed = true;
    Buy();
}

void OtherUpdateBehavior::OnPointerUp(PointerEventData& /*e*/) {
    Pressed = false;
    Timer = 0.0f;
}

void OtherUpdateBehavior::Update() {
    if (!Pressed) {
        return;
    }
    Timer += Time().deltaTime;
    if (Timer >= timeForClickNextUpdate) {
        Buy();
        // Drops any surplus time, so a long frame buys once at most.
        Timer = 0.0f;
    }
}

}  // namespace quillow
