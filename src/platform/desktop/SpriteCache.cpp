/*
 * Turns SVG files into textures on demand and keeps them until they have gone unused for a while.
 * Lookup reads the file of an id once; Get then serves an exact raster, a similar one, or a new
 * one from Rasterise, while Placeholder and Glow paint their own pixels. Textures are made by
 * Upload and released by Free, which together keep textureBytes_ correct. The counter frame_,
 * advanced by EndFrame, stamps each use and so drives both eviction and the delay before Get
 * rasterises another size.
 */
#include "platform/desktop/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/ArtCatalog.h"
#include "platform/SafeFile.h"

namespace quillow {

namespace {

// Rasters unused for this many frames (about ten seconds) are freed.
constexpr int64_t kEvictAfterFrames = 600;
// Larger rasters than this on either side are never made (a broken scale must not eat memory).
constexpr float kMaxRasterPixels = 4096.0f;

SDL_Surface* NewRgbaSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

// Tells whether blending can be skipped. When the pixels cannot be examined the answer is false,
// which costs speed but keeps any transparency.
bool Opaque(SDL_Surface* surface) {
    if (surface->format->Amask == 0) {
        return true;
    }
    if (surface->format->BytesPerPixel != 4 || SDL_LockSurface(surface) != 0) {
        return false;
    }
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        // Rows are found through pitch because a surface may pad them beyond w * 4 bytes.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] & surface->format->Amask) != surface->format->Amask) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(surface);
    return opaque;
}

// Smoothstep: 0 up to edge0, 1 from edge1, with a level slope at both ends. The edges must differ,
// since their distance is the divisor.
float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path artDir)
    : renderer_(renderer), artDir_(std::move(artDir)) {}

SpriteCache::~SpriteCache() {
    for (auto& [id, entry] : entries_) {
        for (auto& r : entry.rasters) {
            Free(r.texture);
        }
    }
    for (auto& r : placeholders_) {
        Free(r.texture);
    }
    Free(glow_);
}

// Missing sprites get an entry too, so the disk is tried once per id and a file added later is not
// noticed. The returned reference survives later insertions, because unordered_map does not move
// its elements when it grows.
SpriteCache::Entry& SpriteCache::Lookup(std::string_view id) {
    auto it = entries_.find(id);
    if (it != entries_.end()) {
        return it->second;
    }
    Entry entry;
    // An id that IsArtId rejects never becomes part of a path; its entry simply stays nonexistent.
    if (IsArtId(id)) {
        if (auto svg = ReadRegularFile(artDir_ / (std::string(id) + ".svg"))) {
            entry.svg = std::move(*svg);
            if (auto size = SvgNaturalSize(entry.svg)) {
                entry.natural = *size;
                entry.exists = true;
            } else {
                spdlog::warn(
                    "sprite \"{}\" has no usable size in its <svg> element; drawing a placeholder",
                    std::string(id));
                // Keeps Get from logging a second, misleading "not found" for a file that was
                // read.
                entry.warned = true;
                entry.svg.clear();
            }
        }
    }
    return entries_.emplace(std::string(id), std::move(entry)).first->second;
}

std::optional<Vec2> SpriteCache::NaturalSize(std::string_view id) {
    Entry& e = Lookup(id);
    if (!e.exists) {
        return std::nullopt;
    }
    return e.natural;
}

const std::string* SpriteCache::Variant(std::string_view id, std::string_view suffix) {
    // Exists can insert new entries while the variants of this one are in use, which works only
    // because references into entries_ stay valid.
    return RememberedVariant(Lookup(id).variants, id, suffix,
                             [this](std::string_view candidate) { return Exists(candidate); });
}

// The result points into the entry's raster vector, so it holds only until another raster of the
// same sprite is added or EndFrame removes one.
const SpriteTexture* SpriteCache::Get(std::string_view id, float pixelWidth, float pixelHeight) {
    Entry& e = Lookup(id);
    if (!e.exists) {
        if (!e.warned) {
            e.warned = true;
            spdlog::warn("sprite \"{}\" not found in {}; drawing a placeholder", std::string(id),
                         artDir_.string());
        }
        return nullptr;
    }
    // Each side is capped separately: 8000 x 2000 becomes 4096 x 2000, a different shape. Sizes
    // are rounded, so 0.5 still gives one pixel while 0.4 gives none.
    const int w = static_cast<int>(std::lround(std::min(pixelWidth, kMaxRasterPixels)));
    const int h = static_cast<int>(std::lround(std::min(pixelHeight, kMaxRasterPixels)));
    if (w < 1 || h < 1) {
        return nullptr;
    }
    Raster* exact = nullptr;
    Raster* near = nullptr;
    float nearCost = 0.0f;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    for (auto& r : e.rasters) {
        if (r.boxWidth == w && r.boxHeight == h) {
            exact = &r;
            break;
        }
        const float rx = static_cast<float>(r.boxWidth) / static_cast<float>(w);
        const float ry = static_cast<float>(r.boxHeight) / static_cast<float>(h);
        const float shape = std::fabs(
            static_cast<float>(r.boxWidth) / static_cast<float>(r.boxHeight) / aspect - 1.0f);
        // Both sides must lie between 0.8 and 3 times the request, with nearly the same aspect.
        // For 100 x 50, a 200 x 100 raster qualifies at cost 1.0, but a 90 x 45 one wins at 0.4.
        if (rx >= 0.8f && rx <= 3.0f && ry >= 0.8f && ry <= 3.0f && shape < 0.05f) {
            // Larger rasters scale down sharply; smaller ones only blur a little.
            const float cost = rx >= 1.0f ? rx - 1.0f : (1.0f - rx) * 4.0f;
            if (near == nullptr || cost < nearCost) {
                near = &r;
                nearCost = cost;
            }
        }
    }
    // A similar raster stands in until this exact size has been asked for in three different
    // frames. A sprite whose size changes every frame therefore does not cause a slow
    // rasterisation each time.
    if (exact == nullptr && near != nullptr) {
        auto it = std::find_if(e.wanted.begin(), e.wanted.end(),
                               [&](const Wanted& x) { return x.width == w && x.height == h; });
        if (it == e.wanted.end()) {
            // Sizes not requested for more than 30 frames are dropped here, which keeps the list
            // short after a long zoom.
            e.wanted.erase(
                std::remove_if(e.wanted.begin(), e.wanted.end(),
                               [&](const Wanted& x) { return frame_ - x.lastFrame > 30; }),
                e.wanted.end());
            // The -1 matches no frame number, so the first request is counted below.
            e.wanted.push_back({w, h, 0, -1});
            it = e.wanted.end() - 1;
        }
        // Several draws of one size within a frame count once.
        if (it->lastFrame != frame_) {
            it->lastFrame = frame_;
            ++it->frames;
        }
        if (it->frames < 3) {
            near->lastUsed = frame_;
            return &near->texture;
        }
        e.wanted.erase(it);
    }
    if (exact == nullptr) {
        exact = Rasterise(e, id, w, h);
        if (exact == nullptr) {
            // A failed Rasterise adds nothing to the vector, so near is still valid here.
            return near != nullptr ? &near->texture : nullptr;
        }
    }
    exact->lastUsed = frame_;
    return &exact->texture;
}

// Makes one raster for the given box and appends it to the entry, which may move the existing
// ones. Returns null on failure and then leaves the vector as it was.
SpriteCache::Raster* SpriteCache::Rasterise(Entry& e, std::string_view id, int width, int height) {
    // Another shape than the art's own is drawn stretched, so it is rasterised stretched: the root
    // element's last width, height and preserveAspectRatio attributes are the ones that count.
    const float shape =
        (static_cast<float>(width) / static_cast<float>(height)) / (e.natural.x / e.natural.y);
    std::string stretched;
    // Up to 1.5 % of distortion is ignored: square art asked for at 101 x 100 keeps its source
    // text, while 200 x 100 gives a shape of 2 and takes the stretched copy.
    if (std::fabs(shape - 1.0f) > 0.015f) {
        const size_t open = e.svg.find("<svg");
        const size_t close = open == std::string::npos ? std::string::npos : e.svg.find('>', open);
        if (close != std::string::npos) {
            stretched = e.svg;
            stretched.insert(close, " width=\"" + std::to_string(width) + "\" height=\"" +
                                        std::to_string(height) + "\" preserveAspectRatio=\"none\"");
        }
    }
    const std::string& source = stretched.empty() ? e.svg : stretched;
    // SDL reads the string in place, so source has to live until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(source.data(), static_cast<int>(source.size()));
    SDL_Surface* surface = rw != nullptr ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw != nullptr) {
        SDL_RWclose(rw);
    }
    ++rasterisations_;
    if (surface == nullptr) {
        spdlog::warn("sprite \"{}\" could not be rasterised ({}); drawing a placeholder",
                     std::string(id), IMG_GetError());
        // From now on the sprite counts as missing everywhere, so broken art is not parsed again
        // each frame. A failed upload below does not set this and can be retried.
        e.exists = false;
        e.warned = true;
        return nullptr;
    }
    Raster r;
    // The requested box is the lookup key, not the texture's size, because art that keeps its own
    // shape can come out slightly smaller than the box.
    r.boxWidth = width;
    r.boxHeight = height;
    r.texture = Upload(surface);
    SDL_FreeSurface(surface);
    if (r.texture.texture == nullptr) {
        return nullptr;
    }
    r.lastUsed = frame_;
    e.rasters.push_back(r);
    return &e.rasters.back();
}

// The surface stays with the caller, who frees it afterwards. On failure the returned texture is
// null and nothing is added to the byte count.
SpriteTexture SpriteCache::Upload(SDL_Surface* surface) {
    SpriteTexture t;
    t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (t.texture == nullptr) {
        spdlog::warn("cannot make a texture: {}", SDL_GetError());
        return t;
    }
    t.width = surface->w;
    t.height = surface->h;
    // A picture without transparent pixels (the background) is copied, not blended: much faster
    // in software. Its alpha modulation then has no effect, which such pictures are not drawn with.
    SDL_SetTextureBlendMode(t.texture, Opaque(surface) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    textureBytes_ += static_cast<size_t>(t.width) * t.height * 4;
    return t;
}

// Subtracts what Upload added, so width and height must not change in between. Clearing the
// pointer makes a second call harmless.
void SpriteCache::Free(SpriteTexture& texture) {
    if (texture.texture != nullptr) {
        SDL_DestroyTexture(texture.texture);
        textureBytes_ -= static_cast<size_t>(texture.width) * texture.height * 4;
        texture.texture = nullptr;
    }
}

const SpriteTexture* SpriteCache::Placeholder(float pixelWidth, float pixelHeight) {
    // Written as a negation so that NaN is rejected as well.
    if (!(pixelWidth >= 1.0f && pixelHeight >= 1.0f)) {
        return nullptr;
    }
    // Rounds up to quarter powers of two, steps of about 19 %, so that similar sizes share a box:
    // widths from 91 to 107 all become 107.
    const int w = static_cast<int>(
        std::min(kMaxRasterPixels, std::exp2(std::ceil(std::log2(pixelWidth) * 4.0f) / 4.0f)));
    const int h = static_cast<int>(
        std::min(kMaxRasterPixels, std::exp2(std::ceil(std::log2(pixelHeight) * 4.0f) / 4.0f)));
    for (auto& r : placeholders_) {
        if (r.texture.width == w && r.texture.height == h) {
            r.lastUsed = frame_;
            return &r.texture;
        }
    }
    SDL_Surface* s = NewRgbaSurface(w, h);
    if (s == nullptr) {
        return nullptr;
    }
    const float radius = std::max(2.0f, std::min(w, h) * 0.22f);
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < w; ++x) {
            // Distance outside the rounded rectangle (negative inside).
            const float px = std::fabs(x + 0.5f - w * 0.5f) - (w * 0.5f - radius);
            const float py = std::fabs(y + 0.5f - h * 0.5f) - (h * 0.5f - radius);
            const float ox = std::max(px, 0.0f), oy = std::max(py, 0.0f);
            // The square root rounds the corners and the min term covers the inside, where the
            // distance is negative: the middle of a 107 x 107 box gets -53.5.
            const float d =
                std::sqrt(ox * ox + oy * oy) + std::min(std::max(px, py), 0.0f) - radius;
            // Opacity is full 1.5 pixels inside the edge, half at 0.5 inside and zero from 0.5
            // outside.
            const float coverage = 1.0f - Smooth(-1.5f, 0.5f, d);
            // A slightly darker rim keeps the box readable on a background of its own colour.
            const float shade = d > -std::max(2.0f, radius * 0.25f) ? 0.78f : 1.0f;
            row[x * 4 + 0] = static_cast<uint8_t>(255 * shade);
            row[x * 4 + 1] = static_cast<uint8_t>(255 * shade);
            row[x * 4 + 2] = static_cast<uint8_t>(255 * shade);
            row[x * 4 + 3] = static_cast<uint8_t>(255 * coverage * 0.92f);
        }
    }
    SDL_UnlockSurface(s);
    Raster r;
    r.texture = Upload(s);
    SDL_FreeSurface(s);
    if (r.texture.texture == nullptr) {
        return nullptr;
    }
    r.lastUsed = frame_;
    placeholders_.push_back(r);
    return &placeholders_.back().texture;
}

// Painted once at a fixed size and kept until destruction; EndFrame does not evict it.
const SpriteTexture* SpriteCache::Glow() {
    if (glow_.texture != nullptr) {
        return &glow_;
    }
    constexpr int kSize = 128;
    SDL_Surface* s = NewRgbaSurface(kSize, kSize);
    if (s == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < kSize; ++x) {
            const float dx = (x + 0.5f) / kSize * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / kSize * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Halfway to the rim this gives 0.33, an alpha of 84. The max keeps the corners, where
            // r exceeds 1, at zero.
            const float a = std::pow(std::max(0.0f, 1.0f - r), 1.6f);
            row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            row[x * 4 + 3] = static_cast<uint8_t>(255 * a);
        }
    }
    SDL_UnlockSurface(s);
    glow_ = Upload(s);
    SDL_FreeSurface(s);
    return glow_.texture != nullptr ? &glow_ : nullptr;
}

// Bypasses the raster cache and its counter and never stretches, so the art keeps its own shape
// inside the box.
SDL_Surface* SpriteCache::RasteriseSurface(std::string_view id, int width, int height) {
    Entry& e = Lookup(id);
    if (!e.exists) {
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(e.svg.data(), static_cast<int>(e.svg.size()));
    if (rw == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return surface;
}

// Sweeps only every 60th frame, so an unused raster goes 601 to 660 frames after its last use. The
// SVG text stays, and a later Get can rasterise it again without reading the file.
void SpriteCache::EndFrame() {
    ++frame_;
    if (frame_ % 60 != 0) {
        return;
    }
    auto sweep = [&](std::vector<Raster>& rasters) {
        for (auto it = rasters.begin(); it != rasters.end();) {
            if (frame_ - it->lastUsed > kEvictAfterFrames) {
                // A Raster does not own its texture, so it must be freed before the element is
                // erased.
                Free(it->texture);
                it = rasters.erase(it);
            } else {
                ++it;
            }
        }
    };
    for (auto& [id, entry] : entries_) {
        sweep(entry.rasters);
    }
    sweep(placeholders_);
}

}  // namespace quillow
