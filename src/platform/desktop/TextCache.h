#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/TextLayout.h"
#include "platform/Ui.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace quillow {

// One rendered run of text in its own colour (a label's opacity is applied when it is drawn).
struct TextTexture : TextInk {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    TextTexture() = default;
    TextTexture(const TextTexture&) = delete;
    TextTexture& operator=(const TextTexture&) = delete;
    ~TextTexture() override;
};

// Measures and renders text with SDL2_ttf (DejaVu Sans, bold or regular); rendered runs are
// shared per (text, size, weight, outline, colour) while they are drawn. Without a font file,
// texts are not drawn (logged once).
class TextCache : public TextMeasurer {
  public:
    static const Color kOutlineColor;

    TextCache(SDL_Renderer* renderer, std::vector<std::filesystem::path> fontDirs);
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool hasFont() const { return !regularPath_.empty() || !boldPath_.empty(); }

    // --- measuring, for the shared layout ---
    bool HasFont() override { return hasFont(); }
    float Width(std::string_view text, int pixels, bool bold) override;
    float LineSkip(int pixels, bool bold) override;
    float LineHeight(int pixels, bool bold) override;

    // The run rendered in `color` (its opacity aside), drawn with an outline of that many pixels
    // when `outline` is above 0; null when it cannot be rendered.
    std::shared_ptr<TextTexture> Render(const std::string& text, int pixels, bool bold, int outline,
                                        const Color& color);
    // Frees textures that have not been drawn for a while; call once a frame.
    void EndFrame();

    int64_t renders() const { return renders_; }

  private:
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

    SDL_Renderer* renderer_;
    std::string regularPath_;
    std::string boldPath_;
    bool warned_ = false;
    std::map<FontKey, TTF_Font*> fonts_;
    std::unordered_map<std::string, CachedTexture> textures_;
    std::string measured_;
    int64_t frame_ = 0;
    int64_t renders_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace quillow
