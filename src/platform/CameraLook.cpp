#include "platform/CameraLook.h"

#include <algorithm>
#include <cmath>

#include "platform/Comfort.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

template <typename T>
const T* EnabledOn(const Camera* camera) {
    if (camera == nullptr) {
        return nullptr;
    }
    const T* effect = camera->gameObject->GetComponent<T>();
    return effect != nullptr && effect->enabled() ? effect : nullptr;
}

}  // namespace

CameraLook LookThroughCamera(const Scene& scene, double now, const Letterbox& box) {
    CameraLook look;
    // A player who asked for reduced motion sees no blur, bloom or pulsing glow, whoever enabled
    // them.
    if (Comfort::reduceMotion) {
        return look;
    }
    const Camera* camera = scene.FindObjectOfType<Camera>();
    if (const auto* blur = EnabledOn<BlurOptimized>(camera)) {
        const int passes = std::clamp(blur->blurIterations, 1, 4);
        for (int pass = 1; pass <= passes; ++pass) {
            look.blurOffsets.push_back(
                std::max(1.0f, blur->blurSize * static_cast<float>(pass) * box.scale * 2.0f));
        }
    }
    if (const auto* bloom = EnabledOn<BloomOptimized>(camera)) {
        look.bloom = true;
        // An added copy brightens what is already bright; the threshold holds the darks back.
        look.bloomStrength =
            std::clamp(bloom->intensity * (1.0f - bloom->threshold) * 0.45f, 0.0f, 1.0f);
        look.bloomTint = bloom->tint;
        const float pulse = 0.7f + 0.3f * static_cast<float>(std::sin(now * 4.0));
        look.glowAlpha = pulse * std::min(1.0f, bloom->intensity + 0.3f);
    }
    return look;
}

}  // namespace quillow
