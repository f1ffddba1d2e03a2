#pragma once

#include <SDL.h>

#include "platform/desktop/Letterbox.h"

namespace quillow {

class Scene;
class SceneRenderer;

// Draws a scene through its camera's image effects. While the camera's BloomOptimized or
// BlurOptimized is enabled, the frame is drawn into an offscreen texture and copied back: the
// blur as a few faint offset copies, the bloom as an added, tinted copy with a pulsing gold glow
// along the screen's edges. A handful of full-screen copies a frame keeps it cheap.
// The texture belongs to `renderer`: destroy this object before it.
class CameraEffects {
  public:
    explicit CameraEffects(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~CameraEffects();
    CameraEffects(const CameraEffects&) = delete;
    CameraEffects& operator=(const CameraEffects&) = delete;

    // Draws the scene as SceneRenderer::Draw does, with the effects when they are on.
    void Draw(SceneRenderer& drawer, const Scene& scene, double now, const Letterbox& box);
    // Whether the last Draw went through the effects.
    bool lastDrawHadEffects() const { return lastHadEffects_; }

  private:
    bool EnsureTarget(int width, int height);

    SDL_Renderer* renderer_;
    SDL_Texture* target_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool lastHadEffects_ = false;
    bool warned_ = false;
};

}  // namespace quillow
