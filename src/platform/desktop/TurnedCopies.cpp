/*
 * Draws a turned or mirrored picture once into a texture of its own and hands that out again for
 * equal requests. A request is reduced to a key of source identity, part, size, rounded angle and
 * mirroring; a miss redirects the renderer to a new texture, draws there and puts the renderer's
 * state back. Each use is dated with a frame counter, and the end-of-frame step frees by age first
 * and then by total bytes.
 */
#include "platform/desktop/TurnedCopies.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace quillow {

namespace {

constexpr int64_t kUnusedFrames = 120;

// Renderer state that a change of target resets and that the frame being drawn relies on.
struct SavedTarget {
    explicit SavedTarget(SDL_Renderer* r) : renderer(r), target(SDL_GetRenderTarget(r)) {
        SDL_RenderGetViewport(r, &viewport);
        SDL_RenderGetScale(r, &scaleX, &scaleY);
        clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
        SDL_RenderGetClipRect(r, &clip);
        SDL_GetRenderDrawColor(r, &color[0], &color[1], &color[2], &color[3]);
        SDL_GetRenderDrawBlendMode(r, &blend);
    }
    // The target is restored first because viewport, scale and clip are applied to whichever
    // target is current.
    ~SavedTarget() {
        SDL_SetRenderTarget(renderer, target);
        // Going back to the window brings its own state back; a texture target starts afresh.
        if (target != nullptr) {
            SDL_RenderSetViewport(renderer, &viewport);
            SDL_RenderSetScale(renderer, scaleX, scaleY);
            SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
        }
        SDL_SetRenderDrawColor(renderer, color[0], color[1], color[2], color[3]);
        SDL_SetRenderDrawBlendMode(renderer, blend);
    }
    SavedTarget(const SavedTarget&) = delete;
    SavedTarget& operator=(const SavedTarget&) = delete;

    SDL_Renderer* renderer;
    SDL_Texture* target;
    SDL_Rect viewport{};
    float scaleX = 1.0f, scaleY = 1.0f;
    bool clipped = false;
    SDL_Rect clip{};
    Uint8 color[4] = {0, 0, 0, 0};
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
};

}  // namespace

// Covers the same fields that Key compares. Multiplying between fields makes their order count, so
// 40 x 60 and 60 x 40 tend to hash apart.
size_t TurnedCopies::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<uint64_t>{}(k.source);
    for (int v :
         {k.srcX, k.srcY, k.srcW, k.srcH, k.width, k.height, k.halfDegrees, k.flip ? 1 : 0}) {
        h = h * 1000003u ^ std::hash<int>{}(v);
    }
    return h;
}

TurnedCopies::~TurnedCopies() {
    for (auto& [key, entry] : copies_) {
        SDL_DestroyTexture(entry.copy.texture);
    }
}

// The number is kept in the texture's user data, so nothing else may use that slot. Numbering
// starts at 1 because 0 would read back as null, the sign of a texture not yet numbered.
uint64_t TurnedCopies::Identity(SDL_Texture* texture) {
    if (void* known = SDL_GetTextureUserData(texture)) {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(known));
    }
    const uint64_t id = nextIdentity_++;
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    return id;
}

// A hit returns the stored copy without looking at the source again, so later changes to the
// source's pixels do not show in it. The pointer is good until EndFrame, which may free the copy.
const TurnedCopies::Copy* TurnedCopies::Get(SDL_Texture* texture, const SDL_Rect* src, int width,
                                            int height, double degrees, bool flip) {
    if (texture == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    // Brings equal turns to one key by folding into -180 up to 180: 350 becomes -10, and -190
    // becomes 170.
    double turn = std::fmod(degrees, 360.0);
    if (turn >= 180.0) {
        turn -= 360.0;
    } else if (turn < -180.0) {
        turn += 360.0;
    }
    // 10.2 degrees gives 20.4 and is stored as 20, while 10.3 gives 20.6 and is stored as 21. The
    // copy is drawn at the rounded angle, so it fits every request sharing the key.
    const int halfDegrees = static_cast<int>(std::lround(turn * 2.0));
    // A null part is stored as four times -1, which keeps it apart from a real rectangle at 0, 0.
    Key key{Identity(texture),
            src != nullptr ? src->x : -1,
            src != nullptr ? src->y : -1,
            src != nullptr ? src->w : -1,
            src != nullptr ? src->h : -1,
            width,
            height,
            halfDegrees,
            flip};
    auto found = copies_.find(key);
    if (found != copies_.end()) {
        found->second.lastUsed = frame_;
        return &found->second.copy;
    }

    const double angle = halfDegrees * 0.5;
    const double radians = angle * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(radians));
    const double s = std::fabs(std::sin(radians));
    // Two pixels of margin keep the smoothed edge of the turned picture inside the copy.
    const int boundW = static_cast<int>(std::ceil(width * c + height * s)) + 2;
    const int boundH = static_cast<int>(std::ceil(width * s + height * c)) + 2;
    Uint32 format = SDL_PIXELFORMAT_ABGR8888;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    // The corners around a turned picture must be transparent, so a format without alpha is
    // replaced, as is a FOURCC one.
    if (!SDL_ISPIXELFORMAT_ALPHA(format) || SDL_ISPIXELFORMAT_FOURCC(format)) {
        format = SDL_PIXELFORMAT_ABGR8888;
    }
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, boundW, boundH);
    // Nothing is stored on failure, so the next call with the same request tries again.
    if (made == nullptr) {
        return nullptr;
    }
    {
        // Lives only in this block, so the caller's target is back before the copy is stored, and
        // also on the early return below.
        SavedTarget saved(renderer_);
        if (SDL_SetRenderTarget(renderer_, made) != 0) {
            SDL_DestroyTexture(made);
            return nullptr;
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        // A new target's contents are undefined; clearing to zero alpha leaves what the picture
        // does not cover transparent.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(texture, &blend);
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        // A plain copy keeps the picture's own colours and alpha; the tint comes when drawn.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        // Centres the picture in the copy; with the null centre below it turns about the copy's
        // middle. In the 114 x 96 example it starts at 7, 23.
        const SDL_FRect dst{static_cast<float>(boundW - width) * 0.5f,
                            static_cast<float>(boundH - height) * 0.5f, static_cast<float>(width),
                            static_cast<float>(height)};
        SDL_RenderCopyExF(renderer_, texture, src, &dst, angle, nullptr,
                          flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        // The source is shared with other drawing, so its own blend mode and tint are put back.
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    ++made_;
    const size_t size = static_cast<size_t>(boundW) * static_cast<size_t>(boundH) * 4;
    bytes_ += size;
    // References into an unordered_map survive rehashing, so adding further copies does not
    // disturb pointers already handed out.
    Entry& entry = copies_[key];
    entry.copy = Copy{made, boundW, boundH};
    entry.lastUsed = frame_;
    return &entry.copy;
}

void TurnedCopies::Drop(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
    // Must match the sum added in Get, four bytes a pixel, or the running total drifts from what
    // is held.
    bytes_ -= static_cast<size_t>(it->second.copy.width) * it->second.copy.height * 4;
    SDL_DestroyTexture(it->second.copy.texture);
    copies_.erase(it);
}

void TurnedCopies::EndFrame() {
    ++frame_;
    for (auto it = copies_.begin(); it != copies_.end();) {
        // Taken before Drop, which erases the entry and makes its iterator unusable.
        auto next = std::next(it);
        if (frame_ - it->second.lastUsed > kUnusedFrames) {
            Drop(it);
        }
        it = next;
    }
    if (bytes_ <= budget_) {
        return;
    }
    // Keys are copied because Drop destroys the ones in the map. The budget is checked only here,
    // so the total may exceed it during a frame, and even copies used in this frame can go if
    // older ones do not free enough.
    std::vector<std::pair<int64_t, Key>> byAge;
    byAge.reserve(copies_.size());
    for (const auto& [key, entry] : copies_) {
        byAge.emplace_back(entry.lastUsed, key);
    }
    std::sort(byAge.begin(), byAge.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [used, key] : byAge) {
        if (bytes_ <= budget_) {
            break;
        }
        Drop(copies_.find(key));
    }
}

}  // namespace quillow
