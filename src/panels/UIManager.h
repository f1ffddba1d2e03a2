#pragma once

#include <vector>

#include "platform/Component.h"

namespace quillow {

class GameObject;

// Knows the modal panels and tells whether any of them is open.
class UIManager : public Behaviour<UIManager> {
  public:
    // Published by the game root.
    static inline UIManager* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    std::vector<GameObject*> panels;

    bool IsAnyPanelOpened() const;

    void OnDestroy() override;
};

}  // namespace quillow
