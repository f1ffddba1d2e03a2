/*
 * Turns pointer events on a cell into player collects. OnBeginDrag collects its own cell as well
 * as setting the shared flag, so the first cell of a swipe does not depend on an enter event.
 */
#include "farm/PlantButton.h"

#include "farm/Plant.h"
#include "platform/GameObject.h"

namespace quillow {

void PlantButton::CollectHere() {
    if (Plant* plant = gameObject->GetComponent<Plant>()) {
        plant->Collect(true, nullptr);
    }
}

void PlantButton::OnPointerEnter(PointerEventData& /*e*/) {
    if (swipe) {
        CollectHere();
    }
}

void PlantButton::OnPointerClick(PointerEventData& /*e*/) {
    CollectHere();
}

void PlantButton::OnBeginDrag(PointerEventData& /*e*/) {
    swipe = true;
    CollectHere();
}

void PlantButton::OnEndDrag(PointerEventData& /*e*/) {
    swipe = false;
}

void PlantButton::OnDrag(PointerEventData& /*e*/) {}

}  // namespace quillow
