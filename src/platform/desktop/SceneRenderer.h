#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ImmediateGui.h"
#include "platform/Letterbox.h"
#include "platform/Math.h"
#include "platform/ScenePainter.h"
#include "platform/desktop/SpriteCache.h"
#include "platform/desktop/TextCache.h"
#include "platform/desktop/TurnedCopies.h"

#include <SDL.h>

namespace quillow {

class Scene;
struct RgbImage;

// Draws a scene's UI model onto an SDL renderer: the shared ScenePainter decides what is drawn,
// and this is its target, turning each quad and text piece into SDL copies.
class SceneRenderer : public PaintTarget {
  public:
    SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetsDir);
    ~SceneRenderer() override;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws one frame (without presenting it); `now` is the engine's unscaled running time, which
    // drives the animators and particles.
    void Draw(const Scene& scene, double now, const Letterbox& box);
    // Draws the labels of the interface's last pass over what is there, in output pixels.
    void DrawGui(const ImmediateGui& gui);

    ScenePainter& painter() { return painter_; }
    SpriteCache& sprites() { return sprites_; }
    TextCache& texts() { return texts_; }
    const TurnedCopies& turnedCopies() const { return turned_; }
    int drawCalls() const { return drawCalls_; }

    // --- the painter's target ---
    TextMeasurer& measurer() override { return texts_; }
    std::optional<Vec2> NaturalSize(std::string_view sprite) override {
        return sprites_.NaturalSize(sprite);
    }
    const std::string* Variant(std::string_view sprite, std::string_view suffix) override {
        return sprites_.Variant(sprite, suffix);
    }
    void BeginFrame(const Letterbox& box, const Color& bars) override;
    void Scenery(const PaintQuad& quad) override;
    void Backdrop(std::string_view sprite, const Color& fallback) override;
    void PrepareSprite(std::string_view sprite, float pixelWidth, float pixelHeight) override;
    void Quad(const PaintQuad& quad) override;
    void Radial(const PaintQuad& quad, const std::vector<Vec2>& outline) override;
    void TextPiece(const PaintText& text) override;
    void EndFrame() override;

  private:
    // The texture a quad shows (null for a solid one); false when it shows nothing.
    bool Resolve(const PaintQuad& quad, const SpriteTexture** texture);
    // A texture (or a solid colour when null) over the local rectangle `center` +- `half`,
    // showing the part [u0,u1] x [v0,v1] of it.
    void DrawQuad(SDL_Texture* texture, int texWidth, int texHeight, const Affine2& world,
                  Vec2 center, Vec2 half, float u0, float v0, float u1, float v1,
                  const Color& tint);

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
    int drawCalls_ = 0;
    std::vector<SDL_Vertex> vertices_;
    // The raster PrepareSprite found, for the particles that follow it.
    std::string preparedSprite_;
    float preparedWidth_ = -1.0f;
    float preparedHeight_ = -1.0f;
    const SpriteTexture* prepared_ = nullptr;
    ScenePainter painter_;
};

}  // namespace quillow
