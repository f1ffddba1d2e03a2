#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ImmediateGui.h"
#include "platform/Math.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/SpriteCache.h"
#include "platform/desktop/TextCache.h"
#include "platform/desktop/TurnedCopies.h"

#include <SDL.h>

namespace quillow {

class Scene;
class GameObject;
class Image;
class Text;
class ParticleSystem;
struct SpriteTexture;
struct RgbImage;

// Draws a scene's UI model onto an SDL renderer, generically: every active object depth-first in
// child order, its Image (sprite, tint, fill, rotation, scale), then its Text, then its particles,
// then its children. Objects are drawn in the rectangle `size` centred on their position; an Image
// without a size uses its sprite's own size. An Image with no sprite, or the sprite "dim", is a
// plain rectangle of its colour. A pressed Button shows its pressed sprite and moves its children
// down a little, so every control visibly gives. The background sprite is drawn behind everything
// over the whole canvas, and the bars outside the canvas are filled with `barColor`.
class SceneRenderer {
  public:
    SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetsDir);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws one frame (without presenting it); `now` is the engine's unscaled running time, which
    // drives the animators and particles.
    void Draw(const Scene& scene, double now, const Letterbox& box);
    // Draws the labels of the interface's last pass over what is there, in output pixels.
    void DrawGui(const ImmediateGui& gui);

    SpriteCache& sprites() { return sprites_; }
    TextCache& texts() { return texts_; }
    const TurnedCopies& turnedCopies() const { return turned_; }
    int drawCalls() const { return drawCalls_; }

    std::string background = "bg_sky";
    Color barColor = Color::Rgba(0x2B, 0x4A, 0x2E);

  private:
    struct Inherited {
        Affine2 world;
        float alpha = 1.0f;
        bool flipX = false;
        bool walkFrame = false;
    };
    struct Emitter {
        int playCount = -1;
        double stopTime = -1.0;
        int64_t lastSeen = 0;
    };

    void DrawObject(const GameObject& object, const Inherited& parent);
    void DrawImage(const GameObject& object, const Image& image, const std::string& sprite,
                   const Affine2& world, float alpha, float darken);
    void DrawText(const GameObject& object, const Text& text, const Affine2& world, float alpha);
    void DrawParticles(const ParticleSystem& system, const Affine2& world, float alpha);
    void DrawGlow(const GameObject& object, const Affine2& world, float strength, float alpha);
    // A texture (or a solid colour when null) over the local rectangle `center` +- `half`,
    // showing the part [u0,u1] x [v0,v1] of it.
    void DrawQuad(SDL_Texture* texture, int texWidth, int texHeight, const Affine2& world,
                  Vec2 center, Vec2 half, float u0, float v0, float u1, float v1,
                  const Color& tint);
    void DrawRadial(SDL_Texture* texture, const Affine2& world, Vec2 center, Vec2 half,
                    float amount, bool clockwise, const Color& tint);

    // The texture of a run-time picture, made once per picture and freed once it is gone.
    const SpriteTexture* Picture(const std::shared_ptr<const RgbImage>& picture);
    void SweepPictures();
    struct PictureEntry {
        std::weak_ptr<const RgbImage> source;
        SpriteTexture texture;
    };

    SDL_Renderer* renderer_;
    // Only SDL's software renderer turns a picture by redrawing it; a GPU turns it for free.
    bool software_ = false;
    std::unordered_map<const RgbImage*, PictureEntry> pictures_;
    SpriteCache sprites_;
    TurnedCopies turned_;
    TextCache texts_;
    Letterbox box_;
    double now_ = 0.0;
    int64_t frame_ = 0;
    int drawCalls_ = 0;
    std::unordered_map<const ParticleSystem*, Emitter> emitters_;
    std::vector<SDL_Vertex> vertices_;
    // One label model per overlay label, so that their layouts stay cached between drawings.
    std::vector<std::unique_ptr<Text>> guiTexts_;
};

}  // namespace quillow
