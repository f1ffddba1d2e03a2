/*
 * Watches the fill of the Image on its own object and cancels the worker's pending calls once that
 * fill reaches 1.
 */
#include "farm/BarWorkerWaitProduct.h"

#include "farm/Worker.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Ui.h"

namespace quillow {

void BarWorkerWaitProduct::Awake() {
    bar = gameObject->GetComponent<Image>();
}

void BarWorkerWaitProduct::Update() {
    TimeBar += Time().deltaTime;
    // Runs again in each frame while the bar stays full, so calls scheduled later are cancelled
    // too.
    if (bar != nullptr && bar->fillAmount >= 1.0f && worker != nullptr) {
        worker->CancelInvoke();
    }
}

void BarWorkerWaitProduct::OnDisable() {
    if (bar != nullptr) {
        bar->fillAmount = 0.0f;
    }
    TimeBar = 0.0f;
}

void BarWorkerWaitProduct::RemapReferences(const CloneMap& map) {
    map.Remap(worker);
    map.Remap(bar);
}

}  // namespace quillow
