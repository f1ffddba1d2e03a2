#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace quillow {

// One rasterised picture on the renderer.
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

// Rasterises the SVG sprites of the art folder with SDL2_image at the size they are drawn and keeps
// the results per (id, size). Rasterising is slow (milliseconds for a panel), so a request is
// served from a cached raster that is up to 25 % smaller or three times larger than asked, and
// only otherwise rasterised anew at a size rounded up to a step of about 9 %.
// Textures belong to the renderer given at construction: destroy this cache before it.
class SpriteCache {
  public:
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path artDir);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // A raster covering at least about w x h pixels with the sprite's own aspect, or null when the
    // sprite has no SVG (logged once per id) or the size is below a pixel.
    const SpriteTexture* Get(std::string_view id, float pixelWidth, float pixelHeight);
    // The size of the sprite's viewBox, or nullopt when there is no such sprite.
    std::optional<Vec2> NaturalSize(std::string_view id);
    bool Exists(std::string_view id) { return NaturalSize(id).has_value(); }
    // The id of `id` + `suffix` when that sprite exists (e.g. a walking frame), or null.
    const std::string* Variant(std::string_view id, std::string_view suffix);
    // A soft rounded white box of about that size, to tint with a missing sprite's colour.
    const SpriteTexture* Placeholder(float pixelWidth, float pixelHeight);
    // A soft white disc fading to transparent at its rim, for glows.
    const SpriteTexture* Glow();

    // A new surface of the sprite fitted into w x h (the caller frees it), or null.
    SDL_Surface* RasteriseSurface(std::string_view id, int width, int height);

    // Frees rasters that have not been drawn for a while; call once a frame.
    void EndFrame();

    // --- statistics for tests and benchmarks ---
    int64_t rasterisations() const { return rasterisations_; }
    size_t textureBytes() const { return textureBytes_; }
    const std::filesystem::path& artDir() const { return artDir_; }

  private:
    struct Raster {
        float scale = 0.0f;  // pixels per viewBox unit
        SpriteTexture texture;
        int64_t lastUsed = 0;
    };
    struct Entry {
        bool exists = false;
        bool warned = false;
        std::string svg;
        Vec2 natural;
        std::vector<Raster> rasters;
        std::unordered_map<std::string, std::string> variants;  // suffix -> id, "" when none
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    Entry& Lookup(std::string_view id);
    SpriteTexture Upload(SDL_Surface* surface);
    void Free(SpriteTexture& texture);

    SDL_Renderer* renderer_;
    std::filesystem::path artDir_;
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> entries_;
    std::vector<Raster> placeholders_;
    SpriteTexture glow_;
    int64_t frame_ = 0;
    int64_t rasterisations_ = 0;
    size_t textureBytes_ = 0;
};

}  // namespace quillow
