#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ArtCatalog.h"
#include "platform/Letterbox.h"
#include "platform/ScenePainter.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"

namespace quillow {

class Scene;
class ImmediateGui;
class VideoPlayer;

// Text measured by the page's canvas in the page's fonts ("QuillowSans", DejaVu Sans regular and
// bold), the same fonts the window draws with.
class CanvasTextMeasurer : public TextMeasurer {
  public:
    bool HasFont() override { return true; }
    float Width(std::string_view text, int pixels, bool bold) override;
    float LineSkip(int pixels, bool bold) override;
    float LineHeight(int pixels, bool bold) override;
    // From the top of a line to its baseline.
    float Ascent(int pixels, bool bold);

  private:
    struct Metrics {
        float ascent = 0.0f;
        float descent = 0.0f;
    };
    const Metrics& MetricsFor(int pixels, bool bold);
    std::unordered_map<int, Metrics> metrics_;  // keyed by pixels * 2 + bold
    std::unordered_map<std::string, float> widths_;
    std::string key_;
};

// Draws the game into the page's canvas: the shared ScenePainter decides what is drawn and this
// collects its quads, fills and texts as numbers (and a table of the frame's strings) for the
// page's canvas.js, which draws a whole frame in one call. The browser loads the sprites itself
// from art/NAME.svg beside the page; their sizes come from the preloaded art folder.
class WebPainter : public PaintTarget {
  public:
    explicit WebPainter(const std::filesystem::path& assetsDir);
    ~WebPainter() override;
    WebPainter(const WebPainter&) = delete;
    WebPainter& operator=(const WebPainter&) = delete;

    // One frame into a canvas of `width` x `height` backing pixels: the video when it shows,
    // which covers everything, else the scene through its camera's effects and then the labels
    // of the interface (whose pass this runs). `now` is the engine's unscaled running time.
    void Draw(const Scene* scene, double now, ImmediateGui* gui, VideoPlayer* video, int width,
              int height);
    // The fit of the portrait canvas into the page's canvas, in its backing pixels, as drawn last.
    const Letterbox& box() const { return box_; }
    // The game's canvas as last drawn, without the bars; empty when the page cannot read it.
    RgbImage Capture() const;

    ScenePainter& painter() { return painter_; }
    // How many numbers the last frame sent to the page.
    size_t commandCount() const { return lastCommandCount_; }

    // --- the painter's target ---
    TextMeasurer& measurer() override { return measurer_; }
    std::optional<Vec2> NaturalSize(std::string_view sprite) override {
        return art_.NaturalSize(sprite);
    }
    const std::string* Variant(std::string_view sprite, std::string_view suffix) override {
        return art_.Variant(sprite, suffix);
    }
    void BeginFrame(const Letterbox& box, const Color& bars) override;
    void Scenery(const PaintQuad& quad) override;
    void Backdrop(std::string_view sprite, const Color& fallback) override;
    void PrepareSprite(std::string_view, float, float) override {}
    void Quad(const PaintQuad& quad) override;
    void Radial(const PaintQuad& quad, const std::vector<Vec2>& outline) override;
    void TextPiece(const PaintText& text) override;
    void EndFrame() override;

  private:
    void Push(float v) { commands_.push_back(v); }
    void PushColor(const Color& c);
    // A sprite's number in the page, sent with the frame the first time it is used.
    int SpriteId(std::string_view sprite);
    // A run-time picture's number in the page, uploaded the first time it is drawn.
    int PictureId(const std::shared_ptr<const RgbImage>& picture);
    void PushString(std::string_view text);
    // The quad's header: what it shows, its blend, the matrix from its pixels to the output's,
    // its size in pixels, its part of the picture and its tint; false when it covers no pixel.
    bool PushQuad(const PaintQuad& quad);
    void PushCameraEffects(const Scene& scene, double now);
    void Flush(int width, int height);

    ArtCatalog art_;
    CanvasTextMeasurer measurer_;
    Letterbox box_;
    std::vector<float> commands_;
    std::string strings_;
    std::unordered_map<std::string, int> spriteIds_;
    struct Picture {
        std::weak_ptr<const RgbImage> source;
        int id = 0;
    };
    std::unordered_map<const RgbImage*, Picture> pictures_;
    int nextPictureId_ = 1;
    size_t lastCommandCount_ = 0;
    ScenePainter painter_;
};

}  // namespace quillow
