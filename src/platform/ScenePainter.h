#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ImmediateGui.h"
#include "platform/Letterbox.h"
#include "platform/Math.h"
#include "platform/TextLayout.h"

namespace quillow {

class Scene;
class GameObject;
class Image;
class Text;
class ParticleSystem;
struct RgbImage;

enum class PaintBlend { Normal, Add };

// What a quad shows: a plain colour, a sprite of the art folder, a picture made at run time, or
// the soft white disc that glows are made of.
enum class PaintSource { Solid, Sprite, Picture, Glow };

// What stands in for a sprite the art folder does not have.
enum class MissingArt { Placeholder, Solid };

// One textured or solid quad: the local rectangle `center` +- `half` under `world` (canvas units,
// y up), showing the part [u0,u1] x [v0,v1] of its picture, multiplied by `tint`.
struct PaintQuad {
    PaintSource source = PaintSource::Solid;
    std::string_view sprite;
    // The Image's own handle of its picture, for a back end that keeps an upload per picture.
    const std::shared_ptr<const RgbImage>* picture = nullptr;
    MissingArt missing = MissingArt::Placeholder;
    // The output pixel size the whole picture is shown at (a sprite is rasterised at it).
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    Affine2 world;
    Vec2 center;
    Vec2 half;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    Color tint;
    PaintBlend blend = PaintBlend::Normal;
};

// One laid-out piece of a label, or its outline (drawn first, in kTextOutlineColor), whose ink
// is multiplied by `opacity`. On the canvas (`onScreen` false) the piece's top-left is at
// (left + (x - o) / unitX, top - (y - o) / unitY) in the axes of `world`, where x, y are the
// piece's and o is the outline's width for an outline and 0 otherwise; over the screen it is at
// (screenX + x - o, screenY + y - o) in output pixels.
struct PaintText {
    const TextBlock* block = nullptr;
    const TextBlock::Piece* piece = nullptr;
    bool outline = false;
    float opacity = 1.0f;
    bool onScreen = false;
    Affine2 world;
    float left = 0.0f;
    float top = 0.0f;
    float unitX = 1.0f;
    float unitY = 1.0f;
    float screenX = 0.0f;
    float screenY = 0.0f;
};

// Where an object's axes land in the output: pixels per local unit along each axis, the
// on-screen angle (clockwise, degrees) and whether the picture is mirrored.
struct Placement {
    float unitX = 0.0f;
    float unitY = 0.0f;
    double angle = 0.0;
    bool flip = false;
};
Placement Place(const Affine2& world, const Letterbox& box);

// The corners of a radial fill of `amount` (0 to 1) that starts at the top, as points (u, v) of
// the picture (v down): the centre, then the rim from the start round to the end.
std::vector<Vec2> RadialFillOutline(float amount, bool clockwise);

// Whether a run-time picture has the pixels its size says.
bool PictureUsable(const RgbImage& picture);

// What a back end draws with. A frame is BeginFrame, the Scenery around the canvas, Backdrop, the
// scene's quads and texts in order, EndFrame; the overlay's labels follow with on-screen texts.
class PaintTarget {
  public:
    virtual ~PaintTarget() = default;

    virtual TextMeasurer& measurer() = 0;
    // The size of the sprite's viewBox, or nullopt when there is no such sprite.
    virtual std::optional<Vec2> NaturalSize(std::string_view sprite) = 0;
    // The id of `sprite` + `suffix` when that sprite exists, or null.
    virtual const std::string* Variant(std::string_view sprite, std::string_view suffix) = 0;

    // Fills the whole output with `bars` and keeps what follows inside the canvas.
    virtual void BeginFrame(const Letterbox& box, const Color& bars) = 0;
    // A quad of the scenery around the canvas: drawn outside the canvas, where nothing else is.
    virtual void Scenery(const PaintQuad& quad) = 0;
    // The sprite over the whole canvas, or `fallback` there when there is none.
    virtual void Backdrop(std::string_view sprite, const Color& fallback) = 0;
    // A particle system's sprite at the size all its particles share, once before them.
    virtual void PrepareSprite(std::string_view sprite, float pixelWidth, float pixelHeight) = 0;
    virtual void Quad(const PaintQuad& quad) = 0;
    // The picture of `quad` cut to the polygon `outline` (from RadialFillOutline).
    virtual void Radial(const PaintQuad& quad, const std::vector<Vec2>& outline) = 0;
    virtual void TextPiece(const PaintText& text) = 0;
    // Ends the scene: drawing is no longer kept inside the canvas.
    virtual void EndFrame() = 0;
};

// Decides how a scene's UI model is drawn and says it to a target, generically: every active
// object depth-first in child order, its Image (sprite, tint, fill, rotation, scale), then its
// glow, its Text, its particles, then its children. Objects are drawn in the rectangle `size`
// centred on their position; an Image without a size uses its sprite's own size. An Image with
// no sprite, or the sprite "dim", is a plain rectangle of its colour. A pressed Button shows its
// pressed sprite (or its face darkened) and moves its children down a little, so every control
// visibly gives. A CanvasGroup multiplies the opacity of everything under it, and nothing under
// an opacity of about zero is drawn. The background sprite is drawn behind everything over the
// whole canvas; around the canvas the scene's own background art is extended (see
// Letterbox::SceneryTiles), and `barColor` shows only where there is no such art.
class ScenePainter {
  public:
    explicit ScenePainter(PaintTarget& target);
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // One frame; `now` is the engine's unscaled running time, which drives the animators and
    // particles.
    void Paint(const Scene& scene, double now, const Letterbox& box);
    // The labels of the interface's last pass, in output pixels.
    void PaintGui(const ImmediateGui& gui);

    TextLayoutCache& layouts() { return layouts_; }

    std::string background = "bg_sky";
    Color barColor = Color::Rgba(0x2B, 0x4A, 0x2E);
    // The object whose sprite is extended around the canvas; `background` where there is none.
    std::string sceneryObject = "Canvas/Background";
    // The copies beside the canvas are a shade darker, which keeps the eye on the farm.
    float sceneryShade = 0.86f;
    // The canvas's colour where the background sprite is missing.
    Color skyColor = Color::Rgba(0x9C, 0xDB, 0xF7);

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

    void PaintScenery(const Scene& scene);
    void PaintObject(const GameObject& object, const Inherited& parent);
    void PaintImage(const GameObject& object, const Image& image, const std::string& sprite,
                    const Affine2& world, float alpha, float darken);
    void PaintLabel(const GameObject& object, const Text& text, const Affine2& world, float alpha);
    // The label's size in pixels under the player's text scale, remembered while nothing that
    // decides it changes: finding it lays the text out several times.
    int ScaledPixels(const Text& text, int pixels, float boxWidth, float boxHeight);
    void PaintParticles(const ParticleSystem& system, const Affine2& world, float alpha);
    void PaintGlow(const GameObject& object, const Affine2& world, float strength, float alpha);

    PaintTarget& target_;
    TextLayoutCache layouts_;
    Letterbox box_;
    double now_ = 0.0;
    int64_t frame_ = 0;
    std::unordered_map<const ParticleSystem*, Emitter> emitters_;
    struct ScaledSize {
        std::string text;
        float scale = 1.0f;
        int pixels = 0;
        int boxWidth = 0;
        int boxHeight = 0;
        int chosen = 0;
    };
    std::unordered_map<const Text*, ScaledSize> scaledSizes_;
    // One label model per overlay label, so that their layouts stay cached between drawings.
    std::vector<std::unique_ptr<Text>> guiTexts_;
};

}  // namespace quillow
