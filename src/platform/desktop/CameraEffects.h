#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/Letterbox.h"

namespace quillow {

class Scene;
class SceneRenderer;
struct CameraLook;

// Draws a scene through its camera's image effects. While the camera's BloomOptimized or
// BlurOptimized is enabled, the frame is drawn into an offscreen texture and copied back: the
// blur as a few faint offset copies, the bloom as an added, tinted copy with a pulsing gold glow
// along the screen's edges. With SDL's software renderer the copies are mixed here instead, in
// one pass over the pixels: SDL's full-screen blended copies cost about 2 ms each at 540 x 960.
// The textures belong to `renderer`: destroy this object before it.
class CameraEffects {
  public:
    explicit CameraEffects(SDL_Renderer* renderer);
    ~CameraEffects();
    CameraEffects(const CameraEffects&) = delete;
    CameraEffects& operator=(const CameraEffects&) = delete;

    // Draws the scene as SceneRenderer::Draw does, with the effects when they are on.
    void Draw(SceneRenderer& drawer, const Scene& scene, double now, const Letterbox& box);
    // Whether the last Draw went through the effects.
    bool lastDrawHadEffects() const { return lastHadEffects_; }

  private:
    bool EnsureTarget(int width, int height);
    // The frame of `target_` mixed with its blur, bloom and glow in `mixed_`, then copied to the
    // screen; false when that cannot be done here (SDL's copies then do it).
    bool MixInSoftware(SceneRenderer& drawer, SDL_Texture* screen, const CameraLook& look,
                       const Letterbox& box);
    // The edge glow rasterised at the canvas's size (bytes R, G, B, A).
    bool EnsureGlow(SceneRenderer& drawer, int width, int height);

    SDL_Renderer* renderer_;
    SDL_Texture* target_ = nullptr;
    SDL_Texture* mixed_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool software_ = false;
    std::vector<uint32_t> frame_;
    std::vector<uint8_t> glowColor_;
    std::vector<uint8_t> glowAlpha_;
    int glowWidth_ = -1;
    int glowHeight_ = -1;
    bool lastHadEffects_ = false;
    bool warned_ = false;
};

}  // namespace quillow
