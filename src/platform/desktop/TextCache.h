#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Ui.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace quillow {

// One rendered run of text, white, to be tinted with its colour when drawn.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    TextTexture() = default;
    TextTexture(const TextTexture&) = delete;
    TextTexture& operator=(const TextTexture&) = delete;
    ~TextTexture();
};

// A label laid out at one font size in pixels: pieces of one colour each, placed relative to the
// top-left of the text block (x from the left edge of the label's box, or from its anchor when
// the box has no width).
struct TextLayout {
    struct Piece {
        std::shared_ptr<TextTexture> fill;
        std::shared_ptr<TextTexture> outline;  // drawn first in the outline colour, or null
        float x = 0.0f;
        float y = 0.0f;
        Color color;
    };
    std::vector<Piece> pieces;
    float height = 0.0f;
    int fontPixels = 0;
    float outlinePixels = 0.0f;
};

// Lays out and renders labels with SDL2_ttf (DejaVu Sans, bold or regular) and keeps the result
// until the label's text, colour, size, box or alignment changes. Light text gets a dark outline
// so that it reads on the bright art. Without a font file, texts are not drawn (logged once).
class TextCache {
  public:
    static const Color kOutlineColor;

    TextCache(SDL_Renderer* renderer, std::vector<std::filesystem::path> fontDirs);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool hasFont() const { return !regularPath_.empty() || !boldPath_.empty(); }
    // The layout of `label` at `fontPixels`, wrapping at `boxWidth` pixels when that is above 0.
    const TextLayout* Layout(const Text& label, int fontPixels, float boxWidth);
    // Frees layouts and textures that have not been drawn for a while; call once a frame.
    void EndFrame();

    int64_t renders() const { return renders_; }

  private:
    struct CachedLayout {
        std::string text;
        Color color;
        int fontPixels = 0;
        int boxWidth = 0;
        TextAlign alignment = TextAlign::Center;
        bool richText = true;
        bool bold = true;
        int64_t lastUsed = 0;
        TextLayout layout;
    };
    struct FontKey {
        int pixels;
        bool bold;
        int outline;
        bool operator<(const FontKey& o) const {
            return std::tie(pixels, bold, outline) < std::tie(o.pixels, o.bold, o.outline);
        }
    };
    struct CachedTexture {
        std::shared_ptr<TextTexture> texture;
        int64_t lastUsed = 0;
    };

    TTF_Font* Font(int pixels, bool bold, int outline);
    std::shared_ptr<TextTexture> Render(const std::string& text, int pixels, bool bold,
                                        int outline);
    void Build(CachedLayout& entry);

    SDL_Renderer* renderer_;
    std::string regularPath_;
    std::string boldPath_;
    bool warned_ = false;
    std::map<FontKey, TTF_Font*> fonts_;
    std::unordered_map<const Text*, CachedLayout> layouts_;
    std::unordered_map<std::string, CachedTexture> textures_;
    int64_t frame_ = 0;
    int64_t renders_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace quillow
