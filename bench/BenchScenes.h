/*
 * Scatters copies of one label template over the cells of a loaded scene, then runs a single frame
 * so that drawing starts with them in place.
 */
#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {

// Twenty coin labels over the field, as a fast swipe leaves them.
inline void AddCoinLabels(HeadlessHost& host) {
    Scene& scene = *host.engine().scene();
    const GameObject* label = scene.FindTemplate("CoinUp");
    for (int i = 0; label != nullptr && i < 20; ++i) {
        // 37 shares no factor with 100, so the twenty indices all differ: 0, 37, 74, 11 and so on.
        GameObject* cell = scene.Find("Cell" + std::to_string((i * 37) % 100));
        GameObject* copy =
            host.engine().Instantiate(*label, cell != nullptr ? cell->parent() : nullptr,
                                      cell != nullptr ? cell->position() : Vec2{});
        if (auto* text = copy->GetComponentInChildren<Text>()) {
            text->text = "+" + std::to_string(100 + i) + ".5";
        }
    }
    host.Frame();
}

}  // namespace quillow
