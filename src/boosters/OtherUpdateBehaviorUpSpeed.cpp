/*
 * Turns a press into ChangeUpdate calls on the UIUpdateBehavior beside it, the first from the
 * pointer event and the rest from Update while Pressed is set. BoostWorkers shares no state with
 * this.
 */
#include "boosters/OtherUpdateBehaviorUpSpeed.h"

#include "core/UIUpdateBehavior.h"
#include "farm/SetupWorld.h"
#include "farm/Worker.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"

namespace quillow {

void OtherUpdateBehaviorUpSpeed::ChangeUpdate() {
    if (auto* behaviour = gameObject->GetComponent<UIUpdateBehavior>()) {
        behaviour->ChangeUpdate();
    }
}

void OtherUpdateBehaviorUpSpeed::OnPointerDown(PointerEventData& /*e*/) {
    Pressed = true;
    ChangeUpdate();
}

void OtherUpdateBehaviorUpSpeed::OnPointerUp(PointerEventData& /*e*/) {
    Pressed = false;
    // A new hold must wait a full interval before its first repeat.
    Timer = 0.0f;
}

void OtherUpdateBehaviorUpSpeed::Update() {
    if (!Pressed) {
        return;
    }
    Timer += Time().deltaTime;
    if (Timer >= timeForClickNextUpdate) {
        ChangeUpdate();
        // The excess is dropped, so a frame buys at most once: at 0.25 s, a frame of 0.6 s gives
        // one purchase, not two.
        Timer = 0.0f;
    }
}

void OtherUpdateBehaviorUpSpeed::BoostWorkers() {
    auto* setup = gameObject->GetComponent<SetupWorld>();
    if (setup == nullptr) {
        return;
    }
    for (GameObject* worker : setup->Workers) {
        if (auto* w = worker->GetComponent<Worker>()) {
            w->UpSpeed();
        }
    }
}

}  // namespace quillow
