#include "platform/desktop/CameraEffects.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/CameraLook.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/desktop/SceneRenderer.h"

namespace quillow {

namespace {

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// x / 255 rounded to the nearest, exact for every x up to 255 * 255 + 255. Sixteen-bit
// arithmetic throughout lets the compiler work on eight or more channels at once.
inline uint16_t Div255(uint16_t x) {
    const uint16_t t = static_cast<uint16_t>(x + 128u);
    return static_cast<uint16_t>(static_cast<uint16_t>(t + (t >> 8)) >> 8);
}

// One pass of the blur: four faint copies of the frame, moved right, left, down and up, laid
// over it in turn as SDL blends a copy at 70 of 255. The four blends are folded into one
// weighted sum (in 256ths: what is left of the frame after the four, then each copy's share).
void BlurPass(uint8_t* __restrict acc, const uint8_t* __restrict right,
              const uint8_t* __restrict left, const uint8_t* __restrict down,
              const uint8_t* __restrict up, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const uint16_t sum = static_cast<uint16_t>(acc[i] * 71u + right[i] * 27u + left[i] * 37u +
                                                   down[i] * 51u + up[i] * 70u + 128u);
        acc[i] = static_cast<uint8_t>(sum >> 8);
    }
}

// The added copy of the frame, each channel weighted by the bloom's tint and strength.
void BloomAdd(uint8_t* __restrict acc, const uint8_t* __restrict frame,
              const uint8_t* __restrict weight, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const uint16_t sum =
            static_cast<uint16_t>(acc[i] + Div255(static_cast<uint16_t>(frame[i] * weight[i])));
        acc[i] = static_cast<uint8_t>(std::min<uint16_t>(sum, 255));
    }
}

// The edge glow blended over, its alpha (repeated for each channel) scaled by `strength`.
void GlowOver(uint8_t* __restrict acc, const uint8_t* __restrict color,
              const uint8_t* __restrict alpha, uint8_t strength, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const uint16_t a = Div255(static_cast<uint16_t>(alpha[i] * strength));
        acc[i] =
            static_cast<uint8_t>(Div255(static_cast<uint16_t>(color[i] * a + acc[i] * (255u - a))));
    }
}

// The common frenzy frame in one pass: one blur pass, the bloom and the glow together, from the
// frame's row `in` to the screen's row `out`. No bloom is a zero weight and no glow a zero alpha;
// both then leave the value exactly as it is.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void MixSpan(uint8_t* __restrict out, const uint8_t* __restrict in,
             const uint8_t* __restrict right, const uint8_t* __restrict left,
             const uint8_t* __restrict down, const uint8_t* __restrict up,
             const uint8_t* __restrict weight, const uint8_t* __restrict glowColor,
             const uint8_t* __restrict glowAlpha, uint8_t strength, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const uint16_t blurred = static_cast<uint16_t>(
            static_cast<uint16_t>(in[i] * 71u + right[i] * 27u + left[i] * 37u + down[i] * 51u +
                                  up[i] * 70u + 128u) >>
            8);
        const uint16_t bloomed = std::min<uint16_t>(
            static_cast<uint16_t>(blurred + Div255(static_cast<uint16_t>(in[i] * weight[i]))), 255);
        const uint16_t a = Div255(static_cast<uint16_t>(glowAlpha[i] * strength));
        out[i] = static_cast<uint8_t>(
            Div255(static_cast<uint16_t>(glowColor[i] * a + bloomed * (255u - a))));
    }
}

// Pixels x0 to x1 of a row moved right by dx, the row's end pixels held where it runs out; points
// into the row itself when it reaches, otherwise into `into`.
const uint8_t* Moved(const uint32_t* row, int width, int x0, int x1, int dx,
                     std::vector<uint32_t>& into) {
    if (x0 - dx >= 0 && x1 - dx <= width) {
        return reinterpret_cast<const uint8_t*>(row + (x0 - dx));
    }
    into.resize(static_cast<size_t>(width));
    const int inFrom = std::clamp(dx, x0, x1);
    const int inTo = std::clamp(width + dx, inFrom, x1);
    for (int x = x0; x < inFrom; ++x) {
        into[static_cast<size_t>(x - x0)] = row[std::clamp(x - dx, 0, width - 1)];
    }
    std::memcpy(into.data() + (inFrom - x0), row + (inFrom - dx),
                static_cast<size_t>(inTo - inFrom) * 4);
    for (int x = inTo; x < x1; ++x) {
        into[static_cast<size_t>(x - x0)] = row[std::clamp(x - dx, 0, width - 1)];
    }
    return reinterpret_cast<const uint8_t*>(into.data());
}

// Pixel x0 onwards of row y of the frame, the top or bottom row where y runs out.
const uint8_t* Line(const std::vector<uint32_t>& frame, int width, int height, int x0, int y) {
    const int row = std::clamp(y, 0, height - 1);
    return reinterpret_cast<const uint8_t*>(frame.data() + static_cast<size_t>(row) * width + x0);
}

}  // namespace

bool CameraEffects::EnsureGlow(SceneRenderer& drawer, int width, int height) {
    if (width == glowWidth_ && height == glowHeight_) {
        return !glowColor_.empty();
    }
    glowWidth_ = width;
    glowHeight_ = height;
    glowColor_.clear();
    glowAlpha_.clear();
    SDL_Surface* raster = drawer.sprites().RasteriseSurface("frenzy_glow", width, height);
    if (raster == nullptr) {
        return false;
    }
    SDL_Surface* bytes = SDL_ConvertSurfaceFormat(raster, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raster);
    if (bytes == nullptr) {
        return false;
    }
    // A raster fitted inside the canvas sits in its middle; the rest of the canvas has no glow.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    glowColor_.assign(count, 255);
    glowAlpha_.assign(count, 0);
    const int left = (width - bytes->w) / 2;
    const int top = (height - bytes->h) / 2;
    SDL_LockSurface(bytes);
    for (int y = 0; y < bytes->h; ++y) {
        const int row = top + y;
        if (row < 0 || row >= height) {
            continue;
        }
        const auto* from =
            static_cast<const uint8_t*>(bytes->pixels) + static_cast<ptrdiff_t>(y) * bytes->pitch;
        for (int x = 0; x < bytes->w; ++x) {
            const int column = left + x;
            if (column >= 0 && column < width) {
                // The alpha byte keeps the screen opaque; the pixel's alpha goes with each channel.
                const size_t at = (static_cast<size_t>(row) * width + column) * 4;
                const uint8_t* pixel = from + x * 4;
                std::memcpy(&glowColor_[at], pixel, 3);
                std::memset(&glowAlpha_[at], pixel[3], 4);
            }
        }
    }
    SDL_UnlockSurface(bytes);
    SDL_FreeSurface(bytes);
    return true;
}

bool CameraEffects::MixInSoftware(SceneRenderer& drawer, SDL_Texture* screen,
                                  const CameraLook& look, const Letterbox& box) {
    const int w = width_;
    const int h = height_;
    const size_t rowPixels = static_cast<size_t>(w);
    frame_.resize(rowPixels * static_cast<size_t>(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, frame_.data(), w * 4) !=
        0) {
        return false;
    }
    if (mixed_ == nullptr) {
        mixed_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (mixed_ == nullptr) {
            return false;
        }
        SDL_SetTextureBlendMode(mixed_, SDL_BLENDMODE_NONE);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(mixed_, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    // What SDL's copies would cover: the canvas, clipped to the screen.
    const int x0 = std::clamp(static_cast<int>(std::floor(box.offsetX)), 0, w);
    const int y0 = std::clamp(static_cast<int>(std::floor(box.offsetY)), 0, h);
    const int x1 = std::clamp(static_cast<int>(std::floor(box.offsetX)) +
                                  static_cast<int>(std::ceil(box.canvasPixelWidth())),
                              x0, w);
    const int y1 = std::clamp(static_cast<int>(std::floor(box.offsetY)) +
                                  static_cast<int>(std::ceil(box.canvasPixelHeight())),
                              y0, h);
    // SDL places a copy on whole pixels, dropping the fraction of its offset.
    std::vector<int> offsets;
    for (const float d : look.blurOffsets) {
        offsets.push_back(static_cast<int>(d));
    }
    uint8_t weight[4] = {0, 0, 0, 0};
    uint8_t glowStrength = 0;
    const bool glow =
        look.bloom && EnsureGlow(drawer, static_cast<int>(std::lround(box.canvasPixelWidth())),
                                 static_cast<int>(std::lround(box.canvasPixelHeight())));
    if (look.bloom) {
        const Uint8 strength = ToByte(look.bloomStrength);
        weight[0] = static_cast<uint8_t>(
            Div255(static_cast<uint16_t>(ToByte(look.bloomTint.r) * strength)));
        weight[1] = static_cast<uint8_t>(
            Div255(static_cast<uint16_t>(ToByte(look.bloomTint.g) * strength)));
        weight[2] = static_cast<uint8_t>(
            Div255(static_cast<uint16_t>(ToByte(look.bloomTint.b) * strength)));
        glowStrength = ToByte(look.glowAlpha);
    }
    const int spanBytes = (x1 - x0) * 4;
    std::vector<uint8_t> weights(static_cast<size_t>(std::max(spanBytes, 0)));
    for (size_t i = 0; i < weights.size(); ++i) {
        weights[i] = weight[i % 4];
    }
    std::vector<uint32_t> right;
    std::vector<uint32_t> left;
    // The glow of a row without glow: nothing, at no alpha.
    std::vector<uint8_t> noGlow(static_cast<size_t>(std::max(spanBytes, 0)), 0);
    const int glowLeft = static_cast<int>(std::lround(box.offsetX));
    const int glowTop = static_cast<int>(std::lround(box.offsetY));
    for (int y = 0; y < h; ++y) {
        const uint32_t* source = frame_.data() + static_cast<size_t>(y) * rowPixels;
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                static_cast<ptrdiff_t>(y) * pitch);
        if (y < y0 || y >= y1 || spanBytes <= 0) {
            std::memcpy(row, source, rowPixels * 4);
            continue;
        }
        auto* acc = reinterpret_cast<uint8_t*>(row + x0);
        const int glowRow = y - glowTop;
        const bool glowHere = glow && glowRow >= 0 && glowRow < glowHeight_;
        if (offsets.size() <= 1 && (!glowHere || (glowLeft == x0 && glowWidth_ == x1 - x0))) {
            std::memcpy(row, source, static_cast<size_t>(x0) * 4);
            std::memcpy(row + x1, source + x1, static_cast<size_t>(w - x1) * 4);
            const auto* in = reinterpret_cast<const uint8_t*>(source + x0);
            const uint8_t* taps[4] = {in, in, in, in};
            if (!offsets.empty()) {
                const int d = offsets.front();
                taps[0] = Moved(source, w, x0, x1, d, right);
                taps[1] = Moved(source, w, x0, x1, -d, left);
                taps[2] = Line(frame_, w, h, x0, y - d);
                taps[3] = Line(frame_, w, h, x0, y + d);
            }
            const size_t at = glowHere ? static_cast<size_t>(glowRow) * glowWidth_ * 4 : 0;
            MixSpan(acc, in, taps[0], taps[1], taps[2], taps[3], weights.data(),
                    glowHere ? glowColor_.data() + at : noGlow.data(),
                    glowHere ? glowAlpha_.data() + at : noGlow.data(), glowStrength, spanBytes);
            continue;
        }
        std::memcpy(row, source, rowPixels * 4);
        for (const int d : offsets) {
            BlurPass(acc, Moved(source, w, x0, x1, d, right), Moved(source, w, x0, x1, -d, left),
                     Line(frame_, w, h, x0, y - d), Line(frame_, w, h, x0, y + d), spanBytes);
        }
        if (look.bloom) {
            BloomAdd(acc, reinterpret_cast<const uint8_t*>(source + x0), weights.data(), spanBytes);
        }
        if (glowHere) {
            const int from = std::max(x0, glowLeft);
            const int to = std::min(x1, glowLeft + glowWidth_);
            if (to > from) {
                const size_t at =
                    (static_cast<size_t>(glowRow) * glowWidth_ + (from - glowLeft)) * 4;
                GlowOver(acc + (from - x0) * 4, glowColor_.data() + at, glowAlpha_.data() + at,
                         glowStrength, (to - from) * 4);
            }
        }
    }
    SDL_UnlockTexture(mixed_);
    SDL_SetRenderTarget(renderer_, screen);
    SDL_RenderCopy(renderer_, mixed_, nullptr, nullptr);
    return true;
}

CameraEffects::CameraEffects(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    software_ =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

CameraEffects::~CameraEffects() {
    if (target_ != nullptr) {
        SDL_DestroyTexture(target_);
    }
    if (mixed_ != nullptr) {
        SDL_DestroyTexture(mixed_);
    }
}

bool CameraEffects::EnsureTarget(int width, int height) {
    if (target_ != nullptr && width == width_ && height == height_) {
        return true;
    }
    if (target_ != nullptr) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    if (mixed_ != nullptr) {
        SDL_DestroyTexture(mixed_);
        mixed_ = nullptr;
    }
    // The sprites' own format (bytes R, G, B, A): SDL's fast blended copies need matching
    // channels, and other formats made every copy into the target about five times slower.
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width,
                                height);
    if (target_ == nullptr) {
        if (!warned_) {
            spdlog::warn("no offscreen texture for the camera effects ({}); drawing without them",
                         SDL_GetError());
            warned_ = true;
        }
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void CameraEffects::Draw(SceneRenderer& drawer, const Scene& scene, double now,
                         const Letterbox& box) {
    // The frame goes where the caller draws: the window, or a texture it has set as the target.
    SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
    int w = 0, h = 0;
    if (screen != nullptr) {
        SDL_QueryTexture(screen, nullptr, nullptr, &w, &h);
    } else {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    const CameraLook look = LookThroughCamera(scene, now, box);
    lastHadEffects_ =
        look.any() && w > 0 && h > 0 && SDL_RenderTargetSupported(renderer_) && EnsureTarget(w, h);
    if (!lastHadEffects_) {
        drawer.Draw(scene, now, box);
        return;
    }
    SDL_SetRenderTarget(renderer_, target_);
    drawer.Draw(scene, now, box);
    if (software_ && MixInSoftware(drawer, screen, look, box)) {
        return;
    }
    SDL_SetRenderTarget(renderer_, screen);

    const SDL_Rect canvas{static_cast<int>(std::floor(box.offsetX)),
                          static_cast<int>(std::floor(box.offsetY)),
                          static_cast<int>(std::ceil(box.canvasPixelWidth())),
                          static_cast<int>(std::ceil(box.canvasPixelHeight()))};
    SDL_SetTextureColorMod(target_, 255, 255, 255);
    SDL_SetTextureAlphaMod(target_, 255);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);

    SDL_RenderSetClipRect(renderer_, &canvas);
    if (!look.blurOffsets.empty()) {
        // Each pass lays four faint copies around the frame, further out each time.
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(target_, 70);
        for (const float d : look.blurOffsets) {
            const float offsets[4][2] = {{d, 0.0f}, {-d, 0.0f}, {0.0f, d}, {0.0f, -d}};
            for (const auto& o : offsets) {
                const SDL_FRect dst{o[0], o[1], static_cast<float>(w), static_cast<float>(h)};
                SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
            }
        }
    }
    if (look.bloom) {
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(target_, ToByte(look.bloomTint.r), ToByte(look.bloomTint.g),
                               ToByte(look.bloomTint.b));
        SDL_SetTextureAlphaMod(target_, ToByte(look.bloomStrength));
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
        if (const SpriteTexture* glow = drawer.sprites().Get("frenzy_glow", box.canvasPixelWidth(),
                                                             box.canvasPixelHeight())) {
            SDL_SetTextureBlendMode(glow->texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(glow->texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(glow->texture, ToByte(look.glowAlpha));
            const SDL_FRect dst{box.offsetX, box.offsetY, box.canvasPixelWidth(),
                                box.canvasPixelHeight()};
            SDL_RenderCopyF(renderer_, glow->texture, nullptr, &dst);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureColorMod(target_, 255, 255, 255);
    SDL_SetTextureAlphaMod(target_, 255);
}

}  // namespace quillow
