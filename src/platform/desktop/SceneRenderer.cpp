/*
 * Turns the painter's quads, outlined shapes and text pieces into SDL copies, fills and triangles.
 * Draw hands the scene to the painter, which calls back into the target methods here. BeginFrame
 * stores the letterbox that the drawing methods read, so it must come first; EndFrame lifts the
 * clip and lets the caches drop old textures. Quads find their texture through Resolve, then they
 * and turned text end in DrawQuad, which picks the SDL call by angle, flip and renderer. Cached
 * textures are shared between draws, so colour and alpha mods are set again before a texture is
 * drawn.
 */
#include "platform/desktop/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Services.h"

namespace quillow {

namespace {

// Enough for every figure's rocking poses at the canvas's full size.
constexpr size_t kTurnedCopyBudget = 24u << 20;

// The clamp comes first because a value above 1 would wrap round in the cast; 0.5 becomes
// lround(127.5) = 128.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A rectangle moved onto whole pixels: each edge to the nearest pixel boundary, so that it covers
// exactly the pixels whose centres it holds. Every renderer then draws the same pixels of it (the
// software one cuts the position and the size apart otherwise), and shapes that meet, or that end
// at the canvas's edge, meet without a gap or a pixel over.
SDL_FRect OnPixels(const SDL_FRect& r) {
    // Left 10.4 and width 5.2 give edges 10 and 16, so a width of 6. Rounding the width by itself
    // would give 5 and leave a gap before a neighbour that starts at 15.6.
    const float left = std::round(r.x);
    const float top = std::round(r.y);
    return {left, top, std::round(r.x + r.w) - left, std::round(r.y + r.h) - top};
}

// The clip and the plain backdrop need integer rectangles; going through OnPixels gives them the
// same edges as the backdrop's copy, and the casts lose nothing.
SDL_Rect CanvasPixels(const Letterbox& box) {
    const SDL_FRect r =
        OnPixels({box.offsetX, box.offsetY, box.canvasPixelWidth(), box.canvasPixelHeight()});
    return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
            static_cast<int>(r.h)};
}

}  // namespace

// The renderer is borrowed. painter_ is declared last, so the caches it reaches through this
// object are built before it and destroyed after it.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetsDir)
    : renderer_(renderer),
      sprites_(renderer, assetsDir / "art"),
      turned_(renderer, kTurnedCopyBudget),
      texts_(renderer, {assetsDir / "fonts", "/usr/share/fonts/truetype/dejavu",
                        "/usr/local/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF"}),
      painter_(*this) {
    vertices_.reserve(64);
    // If the query fails, software_ stays false and turned quads are left to SDL_RenderCopyExF.
    SDL_RendererInfo info{};
    software_ =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Run-time pictures have no owning wrapper, so they are freed by hand. SDL_DestroyRenderer
// destroys its textures itself, so this object must go before the renderer does.
SceneRenderer::~SceneRenderer() {
    for (auto& [key, entry] : pictures_) {
        SDL_DestroyTexture(entry.texture.texture);
    }
}

// Entries are keyed by address, which a new image may get once an old one is freed. The weak_ptr
// tells them apart: lock() equals the argument only while the original image lives, otherwise the
// stale texture is replaced.
const SpriteTexture* SceneRenderer::Picture(const std::shared_ptr<const RgbImage>& picture) {
    auto it = pictures_.find(picture.get());
    if (it != pictures_.end() && it->second.source.lock() == picture) {
        return &it->second.texture;
    }
    if (it != pictures_.end()) {
        SDL_DestroyTexture(it->second.texture.texture);
        pictures_.erase(it);
    }
    const RgbImage& image = *picture;
    // A picture that fails here or below leaves no entry, so it is tried again by the next quad
    // that shows it.
    if (!PictureUsable(image)) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
        return nullptr;
    }
    // Rows are tightly packed at three bytes a pixel, so 100 pixels make a pitch of 300. The
    // upload happens once: pixels changed later in the same image would not show.
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 3);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // Elements of an unordered_map stay in place when it grows, so the returned pointer holds
    // until this entry itself is erased.
    PictureEntry& entry = pictures_[picture.get()];
    entry.source = picture;
    entry.texture = SpriteTexture{texture, image.width, image.height};
    return &entry.texture;
}

void SceneRenderer::SweepPictures() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.source.expired()) {
            SDL_DestroyTexture(it->second.texture.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::Draw(const Scene& scene, double now, const Letterbox& box) {
    painter_.Paint(scene, now, box);
}

void SceneRenderer::DrawGui(const ImmediateGui& gui) {
    painter_.PaintGui(gui);
}

void SceneRenderer::BeginFrame(const Letterbox& box, const Color& bars) {
    box_ = box;
    // Counts draws from here on; the clear and Backdrop's plain fill are left out.
    drawCalls_ = 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(bars.r), ToByte(bars.g), ToByte(bars.b), 255);
    // The clear ignores any clip and so colours the bars too; only afterwards is drawing narrowed
    // to the canvas.
    SDL_RenderClear(renderer_);
    const SDL_Rect canvas = CanvasPixels(box);
    SDL_RenderSetClipRect(renderer_, &canvas);
}

void SceneRenderer::Scenery(const PaintQuad& quad) {
    // Only the canvas is clipped in a frame; the scenery is what lies outside it.
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    // SDL reports an empty rectangle when clipping is off, so the flag decides whether to restore
    // the rectangle or pass null, which turns clipping off.
    SDL_Rect canvas{};
    SDL_RenderGetClipRect(renderer_, &canvas);
    SDL_RenderSetClipRect(renderer_, nullptr);
    Quad(quad);
    SDL_RenderSetClipRect(renderer_, clipped ? &canvas : nullptr);
}

void SceneRenderer::Backdrop(std::string_view sprite, const Color& fallback) {
    // The lookup below may make a new raster and so end the life of the prepared pointer. A width
    // of -1 means nothing is prepared, which sends Resolve back to the cache.
    prepared_ = nullptr;
    preparedWidth_ = -1.0f;
    const SpriteTexture* bg =
        sprite.empty() ? nullptr
                       : sprites_.Get(sprite, box_.canvasPixelWidth(), box_.canvasPixelHeight());
    if (bg != nullptr) {
        SDL_SetTextureColorMod(bg->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(bg->texture, 255);
        // The whole raster is stretched over the canvas, so a sprite of another aspect is
        // distorted rather than cropped.
        const SDL_FRect dst = OnPixels(
            {box_.offsetX, box_.offsetY, box_.canvasPixelWidth(), box_.canvasPixelHeight()});
        SDL_RenderCopyF(renderer_, bg->texture, nullptr, &dst);
        ++drawCalls_;
    } else {
        const SDL_Rect canvas = CanvasPixels(box_);
        SDL_SetRenderDrawColor(renderer_, ToByte(fallback.r), ToByte(fallback.g),
                               ToByte(fallback.b), 255);
        SDL_RenderFillRect(renderer_, &canvas);
    }
}

// The caches may free textures here, so the prepared pointer is dropped along with them.
void SceneRenderer::EndFrame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    sprites_.EndFrame();
    texts_.EndFrame();
    turned_.EndFrame();
    SweepPictures();
    prepared_ = nullptr;
    preparedWidth_ = -1.0f;
}

// A null result is remembered too, so particles of a sprite without art do not repeat the lookup.
// Resolve compares sizes exactly: a quad must pass the very same floats to reuse this raster.
void SceneRenderer::PrepareSprite(std::string_view sprite, float pixelWidth, float pixelHeight) {
    prepared_ = sprites_.Get(sprite, pixelWidth, pixelHeight);
    preparedSprite_.assign(sprite);
    preparedWidth_ = pixelWidth;
    preparedHeight_ = pixelHeight;
}

// True with a null texture means a plain tinted shape. A sprite without art ends up so too, unless
// its quad asks for the placeholder.
bool SceneRenderer::Resolve(const PaintQuad& quad, const SpriteTexture** texture) {
    *texture = nullptr;
    switch (quad.source) {
        case PaintSource::Solid:
            return true;
        case PaintSource::Picture:
            *texture = quad.picture != nullptr ? Picture(*quad.picture) : nullptr;
            return *texture != nullptr;
        case PaintSource::Glow:
            *texture = sprites_.Glow();
            if (*texture != nullptr) {
                // Additive blending makes overlapping glows brighten each other instead of
                // covering what is beneath.
                SDL_SetTextureBlendMode((*texture)->texture, SDL_BLENDMODE_ADD);
            }
            return *texture != nullptr;
        case PaintSource::Sprite:
            break;
    }
    // A raster pointer lasts only until the sprite's next raster is made, so the prepared one
    // serves the quads that follow it at once.
    if (preparedWidth_ == quad.pixelWidth && preparedHeight_ == quad.pixelHeight &&
        preparedSprite_ == quad.sprite) {
        *texture = prepared_;
    } else {
        // A quad of another sprite or size ends the prepared run; later quads go to the cache
        // until PrepareSprite is called again.
        prepared_ = nullptr;
        preparedWidth_ = -1.0f;
        *texture = sprites_.Get(quad.sprite, quad.pixelWidth, quad.pixelHeight);
    }
    if (*texture == nullptr && quad.missing == MissingArt::Placeholder) {
        *texture = sprites_.Placeholder(quad.pixelWidth, quad.pixelHeight);
        return *texture != nullptr;
    }
    return true;
}

void SceneRenderer::Quad(const PaintQuad& quad) {
    const SpriteTexture* t = nullptr;
    if (!Resolve(quad, &t)) {
        return;
    }
    if (t == nullptr) {
        DrawQuad(nullptr, 0, 0, quad.world, quad.center, quad.half, quad.u0, quad.v0, quad.u1,
                 quad.v1, quad.tint);
    } else {
        DrawQuad(t->texture, t->width, t->height, quad.world, quad.center, quad.half, quad.u0,
                 quad.v0, quad.u1, quad.v1, quad.tint);
    }
}

// Draws the outline as a fan of triangles from its first point, so the whole shape must be visible
// from that point, as a pie is from its centre.
void SceneRenderer::Radial(const PaintQuad& quad, const std::vector<Vec2>& outline) {
    const SpriteTexture* t = nullptr;
    if (!Resolve(quad, &t) || outline.size() < 3) {
        return;
    }
    SDL_Texture* texture = t != nullptr ? t->texture : nullptr;
    const Color& tint = quad.tint;
    const SDL_Color col{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    vertices_.clear();
    for (const Vec2& uv : outline) {
        // Texture v grows downwards but local y upwards: uv (1, 0) lands on center + half, the top
        // right corner.
        const Vec2 local{quad.center.x + (uv.x - 0.5f) * 2.0f * quad.half.x,
                         quad.center.y + (0.5f - uv.y) * 2.0f * quad.half.y};
        const Vec2 p = box_.CanvasToOutput(quad.world.Apply(local));
        vertices_.push_back(SDL_Vertex{{p.x, p.y}, col, {uv.x, uv.y}});
    }
    // The tint travels in the vertex colours, so the texture's own mods are set to neutral.
    if (texture != nullptr) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    std::vector<int> indices;
    indices.reserve(3 * vertices_.size());
    // Five points give the triangles (0,1,2), (0,2,3) and (0,3,4).
    for (size_t i = 1; i + 1 < vertices_.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<int>(i));
        indices.push_back(static_cast<int>(i + 1));
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices.data(), static_cast<int>(indices.size()));
    ++drawCalls_;
}

void SceneRenderer::TextPiece(const PaintText& text) {
    const TextBlock& block = *text.block;
    const TextBlock::Piece& piece = *text.piece;
    // The ink is kept in the piece itself, so a block that lives on is rendered once and reused in
    // later frames. A failed render leaves it null and is tried again at the next draw.
    std::shared_ptr<TextInk>& ink = text.outline ? piece.outlineInk : piece.fillInk;
    if (ink == nullptr) {
        const int outline = text.outline ? static_cast<int>(block.outlinePixels) : 0;
        ink = texts_.Render(piece.text, block.fontPixels, block.bold, outline,
                            text.outline ? TextCache::kOutlineColor : piece.color);
        if (ink == nullptr) {
            return;
        }
    }
    // The cast is unchecked: ink held by a block drawn here must have come from TextCache::Render.
    const TextTexture& t = static_cast<const TextTexture&>(*ink);
    // The outline's texture begins that many pixels further left and up: with an outline of 2, a
    // piece at x 10 starts at 8, so that its glyphs lie under the fill.
    const float o = text.outline ? block.outlinePixels : 0.0f;
    if (text.onScreen) {
        SDL_SetTextureColorMod(t.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.texture, ToByte(text.opacity));
        // Text on the screen keeps its texture's own size on whole pixels, so its glyphs are not
        // resampled.
        const SDL_FRect dst{std::round(text.screenX + (piece.x - o)),
                            std::round(text.screenY + (piece.y - o)), static_cast<float>(t.width),
                            static_cast<float>(t.height)};
        ++drawCalls_;
        SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
        return;
    }
    const Color tint{1.0f, 1.0f, 1.0f, text.opacity};
    // Pixels become local units by dividing by unitX and unitY: at 2 pixels a unit, a texture 40
    // wide has a half width of 10. Piece offsets grow downwards, hence the subtraction from top.
    const Vec2 centre{text.left + (piece.x - o + t.width * 0.5f) / text.unitX,
                      text.top - (piece.y - o + t.height * 0.5f) / text.unitY};
    DrawQuad(t.texture, t.width, t.height, text.world, centre,
             {t.width * 0.5f / text.unitX, t.height * 0.5f / text.unitY}, 0.0f, 0.0f, 1.0f, 1.0f,
             tint);
}

void SceneRenderer::DrawQuad(SDL_Texture* texture, int texWidth, int texHeight,
                             const Affine2& world, Vec2 center, Vec2 half, float u0, float v0,
                             float u1, float v1, const Color& tint) {
    // SDL's copies can turn and mirror but not shear, so the size and angle come from Place and
    // only the centre goes through the full transform.
    const Placement place = Place(world, box_);
    const Vec2 c = box_.CanvasToOutput(world.Apply(center));
    const float w = half.x * 2.0f * place.unitX;
    const float h = half.y * 2.0f * place.unitY;
    SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    ++drawCalls_;
    if (texture == nullptr) {
        // The angle is in degrees: 0.01 moves the end of a 1000-pixel-wide quad by less than a
        // tenth of a pixel.
        const bool axisAligned = std::fabs(place.angle) < 0.01;
        if (axisAligned) {
            SDL_SetRenderDrawBlendMode(renderer_,
                                       tint.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b),
                                   ToByte(tint.a));
            const SDL_FRect pixels = OnPixels(dst);
            SDL_RenderFillRectF(renderer_, &pixels);
            return;
        }
        const SDL_Color col{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
        // SDL fills only upright rectangles, so a turned solid quad maps its four corners and is
        // drawn as two triangles.
        auto corner = [&](float x, float y) {
            const Vec2 p = box_.CanvasToOutput(world.Apply({center.x + x, center.y + y}));
            return SDL_Vertex{{p.x, p.y}, col, {0.0f, 0.0f}};
        };
        const SDL_Vertex v[4] = {corner(-half.x, half.y), corner(half.x, half.y),
                                 corner(half.x, -half.y), corner(-half.x, -half.y)};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
        return;
    }
    SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
    const bool whole = u0 <= 0.0f && v0 <= 0.0f && u1 >= 1.0f && v1 >= 1.0f;
    // A 64-pixel raster wanted at 63.4 is drawn at 64; wanted at 62.9 it is scaled.
    if (whole && std::fabs(w - static_cast<float>(texWidth)) < 1.0f &&
        std::fabs(h - static_cast<float>(texHeight)) < 1.0f) {
        // Within a pixel of the texture's own size: draw it at exactly that size on whole pixels,
        // which the software renderer copies without resampling.
        dst = {std::round(c.x - static_cast<float>(texWidth) * 0.5f),
               std::round(c.y - static_cast<float>(texHeight) * 0.5f), static_cast<float>(texWidth),
               static_cast<float>(texHeight)};
    }
    // From u 0.25 to 0.5 of a 200-pixel texture gives x 50 and width 50. The minimum of 1 keeps a
    // very thin slice from becoming an empty source, which would draw nothing.
    SDL_Rect src{static_cast<int>(std::lround(u0 * texWidth)),
                 static_cast<int>(std::lround(v0 * texHeight)),
                 std::max(1, static_cast<int>(std::lround((u1 - u0) * texWidth))),
                 std::max(1, static_cast<int>(std::lround((v1 - v0) * texHeight)))};
    // A mirrored quad cannot go this way even when upright, as the plain copy does not flip.
    if (std::fabs(place.angle) < 0.01 && !place.flip) {
        const SDL_FRect pixels = OnPixels(dst);
        SDL_RenderCopyF(renderer_, texture, whole ? nullptr : &src, &pixels);
    } else if (const TurnedCopies::Copy* turned =
                   !software_
                       ? nullptr
                       : turned_.Get(
                             texture, whole ? nullptr : &src, static_cast<int>(std::lround(dst.w)),
                             static_cast<int>(std::lround(dst.h)), place.angle, place.flip)) {
        // The turned copy is a texture of its own, so the mods set on the source do not reach it.
        // It is drawn at its own size about the same centre.
        SDL_SetTextureColorMod(turned->texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
        SDL_SetTextureAlphaMod(turned->texture, ToByte(tint.a));
        const SDL_FRect at{std::round(c.x - static_cast<float>(turned->width) * 0.5f),
                           std::round(c.y - static_cast<float>(turned->height) * 0.5f),
                           static_cast<float>(turned->width), static_cast<float>(turned->height)};
        SDL_RenderCopyF(renderer_, turned->texture, nullptr, &at);
    } else {
        // Reached on a GPU, or when no turned copy could be had. The null centre makes SDL turn
        // about the middle of dst, which is c to within half a pixel on each axis.
        SDL_RenderCopyExF(renderer_, texture, whole ? nullptr : &src, &dst, place.angle, nullptr,
                          place.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

}  // namespace quillow
