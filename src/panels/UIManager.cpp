/*
 * Reports whether a listed panel is active in the hierarchy, skipping null entries, and withdraws
 * the published instance on destruction.
 */
#include "panels/UIManager.h"

#include "platform/GameObject.h"

namespace quillow {

bool UIManager::IsAnyPanelOpened() const {
    for (const GameObject* panel : panels) {
        if (panel != nullptr && panel->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

void UIManager::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
