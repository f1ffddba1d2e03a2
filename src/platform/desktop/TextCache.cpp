/*
 * Measures text and renders it into SDL textures, with both paths sharing one table of opened
 * fonts so that a given size, weight and outline is opened once. Rendering first looks for a
 * finished texture under a string key, and only on a miss fetches a font and draws. A frame
 * counter dates each use, and the end-of-frame step, called once a frame, frees textures by those
 * dates. Without a usable font, measures come back as 0 and renders as null.
 */
#include "platform/desktop/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace quillow {

namespace {

// EndFrame sweeps only on every 30th frame and needs an age above this, so a texture last used at
// frame 0 survives the sweep at 300 and can go at 330.
constexpr int64_t kTextureEvictFrames = 300;

// Clamping first keeps a component outside 0 to 1 from wrapping in the cast; 0.5 gives 127.5,
// which rounds to 128.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

const Color TextCache::kOutlineColor = kTextOutlineColor;

TextTexture::~TextTexture() {
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
}

TextCache::TextCache(SDL_Renderer* renderer, std::vector<std::filesystem::path> fontDirs)
    : renderer_(renderer) {
    // SDL_ttf counts its starts, so every cache starts and quits it once.
    if (TTF_Init() != 0) {
        spdlog::warn("cannot start SDL_ttf ({}); texts are not drawn", TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    for (const auto& dir : fontDirs) {
        std::error_code ec;
        // The first directory holding the file wins, separately for each weight, so the two may
        // come from different places. The error code overload keeps an unreadable directory from
        // throwing.
        if (boldPath_.empty() && std::filesystem::exists(dir / "DejaVuSans-Bold.ttf", ec)) {
            boldPath_ = (dir / "DejaVuSans-Bold.ttf").string();
        }
        if (regularPath_.empty() && std::filesystem::exists(dir / "DejaVuSans.ttf", ec)) {
            regularPath_ = (dir / "DejaVuSans.ttf").string();
        }
    }
    if (!hasFont()) {
        std::string places;
        for (const auto& dir : fontDirs) {
            places += " " + dir.string();
        }
        spdlog::warn(
            "no DejaVu Sans font found (looked in{}); texts are not drawn. Install "
            "fonts-dejavu-core.",
            places);
    }
}

TextCache::~TextCache() {
    textures_.clear();
    // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    // Failed opens are stored as null and skipped.
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
    if (ttfStarted_) {
        TTF_Quit();
    }
}

TTF_Font* TextCache::Font(int pixels, bool bold, int outline) {
    const FontKey key{pixels, bold, outline};
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        return it->second;
    }
    // A missing weight falls back to the other: bold is taken when asked for and found, or when
    // there is no regular file. The path is empty only when neither was found.
    const std::string& path =
        (bold && !boldPath_.empty()) || regularPath_.empty() ? boldPath_ : regularPath_;
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixels);
    if (font == nullptr && !path.empty() && !warned_) {
        warned_ = true;
        spdlog::warn("cannot open the font {} ({}); texts are not drawn", path, TTF_GetError());
    }
    if (font != nullptr) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (outline > 0) {
            TTF_SetFontOutline(font, outline);
        }
    }
    // A null is stored too, so a font that failed to open is not tried again on every call. The
    // outline is part of the key because it is set on the font itself.
    fonts_.emplace(key, font);
    return font;
}

std::shared_ptr<TextTexture> TextCache::Render(const std::string& text, int pixels, bool bold,
                                               int outline, const Color& color) {
    const SDL_Color ink{ToByte(color.r), ToByte(color.g), ToByte(color.b), 255};
    char colour[8];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x", ink.r, ink.g, ink.b);
    // White bold "Hi" at 24 pixels with outline 2 becomes "24b2ffffff|Hi". The colour always has
    // six digits and the text comes last, so a "|" inside the text cannot make two different runs
    // share a key.
    std::string key =
        std::to_string(pixels) + (bold ? "b" : "r") + std::to_string(outline) + colour + "|" + text;
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    TTF_Font* font = Font(pixels, bold, outline);
    if (font == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), ink);
    ++renders_;
    if (surface == nullptr) {
        return nullptr;
    }
    auto texture = std::make_shared<TextTexture>();
    texture->texture = SDL_CreateTextureFromSurface(renderer_, surface);
    texture->width = surface->w;
    texture->height = surface->h;
    SDL_FreeSurface(surface);
    if (texture->texture == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture->texture, SDL_ScaleModeLinear);
    textures_.emplace(std::move(key), CachedTexture{texture, frame_});
    return texture;
}

float TextCache::Width(std::string_view text, int pixels, bool bold) {
    TTF_Font* font = Font(pixels, bold, 0);
    if (font == nullptr || text.empty()) {
        return 0.0f;
    }
    // SDL_ttf needs a terminated string, which a string_view does not promise; the member buffer
    // is reused to spare an allocation per measurement.
    measured_.assign(text);
    int w = 0, h = 0;
    TTF_SizeUTF8(font, measured_.c_str(), &w, &h);
    return static_cast<float>(w);
}

float TextCache::LineSkip(int pixels, bool bold) {
    TTF_Font* font = Font(pixels, bold, 0);
    return font == nullptr ? 0.0f : static_cast<float>(TTF_FontLineSkip(font));
}

float TextCache::LineHeight(int pixels, bool bold) {
    TTF_Font* font = Font(pixels, bold, 0);
    return font == nullptr ? 0.0f : static_cast<float>(TTF_FontHeight(font));
}

void TextCache::EndFrame() {
    ++frame_;
    if (frame_ % 30 != 0) {
        return;
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture still held by a live layout stays, whatever its age.
        if (frame_ - it->second.lastUsed > kTextureEvictFrames &&
            it->second.texture.use_count() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quillow
