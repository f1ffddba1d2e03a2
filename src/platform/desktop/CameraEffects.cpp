#include "platform/desktop/CameraEffects.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/desktop/SceneRenderer.h"

namespace quillow {

namespace {

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

template <typename T>
const T* EnabledOn(const Camera* camera) {
    if (camera == nullptr) {
        return nullptr;
    }
    const T* effect = camera->gameObject->GetComponent<T>();
    return effect != nullptr && effect->enabled() ? effect : nullptr;
}

}  // namespace

CameraEffects::~CameraEffects() {
    if (target_ != nullptr) {
        SDL_DestroyTexture(target_);
    }
}

bool CameraEffects::EnsureTarget(int width, int height) {
    if (target_ != nullptr && width == width_ && height == height_) {
        return true;
    }
    if (target_ != nullptr) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET,
                                width, height);
    if (target_ == nullptr) {
        if (!warned_) {
            spdlog::warn("no offscreen texture for the camera effects ({}); drawing without them",
                         SDL_GetError());
            warned_ = true;
        }
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void CameraEffects::Draw(SceneRenderer& drawer, const Scene& scene, double now,
                         const Letterbox& box) {
    const Camera* camera = scene.FindObjectOfType<Camera>();
    const BloomOptimized* bloom = EnabledOn<BloomOptimized>(camera);
    const BlurOptimized* blur = EnabledOn<BlurOptimized>(camera);
    // The frame goes where the caller draws: the window, or a texture it has set as the target.
    SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
    int w = 0, h = 0;
    if (screen != nullptr) {
        SDL_QueryTexture(screen, nullptr, nullptr, &w, &h);
    } else {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    lastHadEffects_ = (bloom != nullptr || blur != nullptr) && w > 0 && h > 0 &&
                      SDL_RenderTargetSupported(renderer_) && EnsureTarget(w, h);
    if (!lastHadEffects_) {
        drawer.Draw(scene, now, box);
        return;
    }
    SDL_SetRenderTarget(renderer_, target_);
    drawer.Draw(scene, now, box);
    SDL_SetRenderTarget(renderer_, screen);

    const SDL_Rect canvas{static_cast<int>(std::floor(box.offsetX)),
                          static_cast<int>(std::floor(box.offsetY)),
                          static_cast<int>(std::ceil(box.canvasPixelWidth())),
                          static_cast<int>(std::ceil(box.canvasPixelHeight()))};
    SDL_SetTextureColorMod(target_, 255, 255, 255);
    SDL_SetTextureAlphaMod(target_, 255);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);

    SDL_RenderSetClipRect(renderer_, &canvas);
    if (blur != nullptr) {
        // Each pass lays four faint copies around the frame, further out each time.
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(target_, 70);
        const int passes = std::clamp(blur->blurIterations, 1, 4);
        for (int pass = 1; pass <= passes; ++pass) {
            const float d =
                std::max(1.0f, blur->blurSize * static_cast<float>(pass) * box.scale * 2.0f);
            const float offsets[4][2] = {{d, 0.0f}, {-d, 0.0f}, {0.0f, d}, {0.0f, -d}};
            for (const auto& o : offsets) {
                const SDL_FRect dst{o[0], o[1], static_cast<float>(w), static_cast<float>(h)};
                SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
            }
        }
    }
    if (bloom != nullptr) {
        // An added copy brightens what is already bright; the threshold holds the darks back.
        const float strength =
            std::clamp(bloom->intensity * (1.0f - bloom->threshold) * 0.45f, 0.0f, 1.0f);
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(target_, ToByte(bloom->tint.r), ToByte(bloom->tint.g),
                               ToByte(bloom->tint.b));
        SDL_SetTextureAlphaMod(target_, ToByte(strength));
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
        const float pulse = 0.7f + 0.3f * static_cast<float>(std::sin(now * 4.0));
        if (const SpriteTexture* glow = drawer.sprites().Get("frenzy_glow", box.canvasPixelWidth(),
                                                             box.canvasPixelHeight())) {
            SDL_SetTextureBlendMode(glow->texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(glow->texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(glow->texture,
                                   ToByte(pulse * std::min(1.0f, bloom->intensity + 0.3f)));
            const SDL_FRect dst{box.offsetX, box.offsetY, box.canvasPixelWidth(),
                                box.canvasPixelHeight()};
            SDL_RenderCopyF(renderer_, glow->texture, nullptr, &dst);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureColorMod(target_, 255, 255, 255);
    SDL_SetTextureAlphaMod(target_, 255);
}

}  // namespace quillow
