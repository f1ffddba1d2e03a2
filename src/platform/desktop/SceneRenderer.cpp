#include "platform/desktop/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "platform/desktop/AnimationPose.h"

namespace quillow {

namespace {

constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
// How far a pressed control's contents sink, as a share of its height (the art's pressed faces
// sit 8 px lower on a 300 px control).
constexpr float kPressedSink = 0.027f;
constexpr int kMaxParticles = 400;
// Enough for every figure's rocking poses at the canvas's full size.
constexpr size_t kTurnedCopyBudget = 24u << 20;
const Color kGlowColor = Color::Rgba(0xFF, 0xE0, 0x66);

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The screen placement of an object's axes: where its origin lands, pixels per local unit along
// each axis, the on-screen angle (SDL's, clockwise) and whether the picture is mirrored.
struct Placement {
    Vec2 origin;
    float unitX = 0.0f;
    float unitY = 0.0f;
    double angle = 0.0;
    bool flip = false;
};

Placement Place(const Affine2& m, const Letterbox& box) {
    Placement p;
    p.unitX = std::sqrt(m.a * m.a + m.b * m.b) * box.scale;
    p.unitY = std::sqrt(m.c * m.c + m.d * m.d) * box.scale;
    p.angle = -std::atan2(-m.c, m.d) * kRadToDeg;
    p.flip = (m.a * m.d - m.b * m.c) < 0.0f;
    return p;
}

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float Unit(uint32_t h) {
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetsDir)
    : renderer_(renderer),
      sprites_(renderer, assetsDir / "art"),
      turned_(renderer, kTurnedCopyBudget),
      texts_(renderer, {assetsDir / "fonts", "/usr/share/fonts/truetype/dejavu",
                        "/usr/local/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF"}) {
    vertices_.reserve(64);
    SDL_RendererInfo info{};
    software_ =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, entry] : pictures_) {
        SDL_DestroyTexture(entry.texture.texture);
    }
}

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
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 3) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 3);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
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
    box_ = box;
    now_ = now;
    ++frame_;
    drawCalls_ = 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(barColor.r), ToByte(barColor.g), ToByte(barColor.b),
                           255);
    SDL_RenderClear(renderer_);
    const SDL_Rect canvas{static_cast<int>(std::floor(box.offsetX)),
                          static_cast<int>(std::floor(box.offsetY)),
                          static_cast<int>(std::ceil(box.canvasPixelWidth())),
                          static_cast<int>(std::ceil(box.canvasPixelHeight()))};
    SDL_RenderSetClipRect(renderer_, &canvas);
    const SpriteTexture* bg = background.empty() ? nullptr
                                                 : sprites_.Get(background, box.canvasPixelWidth(),
                                                                box.canvasPixelHeight());
    if (bg != nullptr) {
        SDL_SetTextureColorMod(bg->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(bg->texture, 255);
        const SDL_FRect dst{box.offsetX, box.offsetY, box.canvasPixelWidth(),
                            box.canvasPixelHeight()};
        SDL_RenderCopyF(renderer_, bg->texture, nullptr, &dst);
        ++drawCalls_;
    } else {
        SDL_SetRenderDrawColor(renderer_, 0x9C, 0xDB, 0xF7, 255);
        SDL_RenderFillRect(renderer_, &canvas);
    }
    Inherited root;
    for (const auto& object : scene.roots()) {
        DrawObject(*object, root);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    sprites_.EndFrame();
    texts_.EndFrame();
    turned_.EndFrame();
    SweepPictures();
    if (frame_ % 120 == 0) {
        for (auto it = emitters_.begin(); it != emitters_.end();) {
            it = frame_ - it->second.lastSeen > 300 ? emitters_.erase(it) : std::next(it);
        }
    }
}

void SceneRenderer::DrawObject(const GameObject& object, const Inherited& parent) {
    if (!object.activeSelf() || object.destroyed()) {
        return;
    }
    Inherited here = parent;
    here.world = parent.world * object.LocalMatrix();
    const Image* image = nullptr;
    const Text* text = nullptr;
    const ParticleSystem* particles = nullptr;
    const Button* button = nullptr;
    float glow = 0.0f;
    for (const auto& c : object.components()) {
        if (!c->enabled()) {
            continue;
        }
        Component* raw = c.get();
        if (image == nullptr && (image = dynamic_cast<const Image*>(raw)) != nullptr) {
            continue;
        }
        if (text == nullptr && (text = dynamic_cast<const Text*>(raw)) != nullptr) {
            continue;
        }
        if (particles == nullptr &&
            (particles = dynamic_cast<const ParticleSystem*>(raw)) != nullptr) {
            continue;
        }
        if (button == nullptr && (button = dynamic_cast<const Button*>(raw)) != nullptr) {
            continue;
        }
        if (const auto* group = dynamic_cast<const CanvasGroup*>(raw)) {
            here.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        } else if (const auto* animator = dynamic_cast<const Animator*>(raw)) {
            const AnimationPose pose = PoseFor(*animator, now_);
            here.world = here.world * Affine2::Trs(pose.offset, pose.rotation, pose.scale);
            if (pose.flipX) {
                here.flipX = true;
            } else if (animator->GetFloat("X") != 0.0f || animator->GetFloat("Y") != 0.0f) {
                here.flipX = false;
            }
            here.walkFrame = pose.walkFrame;
            glow = std::max(glow, pose.glow);
        }
    }
    if (here.alpha <= 0.002f) {
        return;
    }
    const bool pressed = button != nullptr && button->pressed && button->interactable;
    if (image != nullptr) {
        const std::string* sprite = &image->sprite;
        float darken = 1.0f;
        if (button != nullptr) {
            if (!button->interactable && !button->disabledSprite.empty()) {
                sprite = &button->disabledSprite;
            } else if (pressed && !button->pressedSprite.empty()) {
                sprite = &button->pressedSprite;
            } else if (pressed) {
                darken = 0.85f;
            }
        }
        if (here.walkFrame && !sprite->empty()) {
            if (const std::string* walk = sprites_.Variant(*sprite, "_walk")) {
                sprite = walk;
            }
        }
        Affine2 imageWorld = here.world;
        if (here.flipX) {
            imageWorld = imageWorld * Affine2::Trs({}, 0.0f, {-1.0f, 1.0f});
        }
        DrawImage(object, *image, *sprite, imageWorld, here.alpha, darken);
    }
    if (glow > 0.0f) {
        DrawGlow(object, here.world, glow, here.alpha);
    }
    if (text != nullptr) {
        DrawText(object, *text, here.world, here.alpha);
    }
    if (particles != nullptr) {
        DrawParticles(*particles, here.world, here.alpha);
    }
    if (object.childCount() == 0) {
        return;
    }
    if (pressed) {
        here.world =
            here.world * Affine2::Trs({0.0f, -object.size.y * kPressedSink}, 0.0f, {1.0f, 1.0f});
    }
    for (const auto& child : object.children()) {
        DrawObject(*child, here);
    }
}

void SceneRenderer::DrawImage(const GameObject& object, const Image& image,
                              const std::string& sprite, const Affine2& world, float alpha,
                              float darken) {
    Color tint = image.color;
    tint.a *= alpha;
    tint.r *= darken;
    tint.g *= darken;
    tint.b *= darken;
    if (tint.a <= 0.002f) {
        return;
    }
    const SpriteTexture* picture = image.picture != nullptr ? Picture(image.picture) : nullptr;
    const bool solid = picture == nullptr && (sprite.empty() || sprite == "dim");
    Vec2 size = object.size;
    std::optional<Vec2> natural;
    if (picture != nullptr) {
        natural = Vec2{static_cast<float>(picture->width), static_cast<float>(picture->height)};
    } else if (!solid) {
        natural = sprites_.NaturalSize(sprite);
        if ((size.x <= 0.0f || size.y <= 0.0f) && natural) {
            size = *natural;
        }
    }
    if (size.x <= 0.0f || size.y <= 0.0f) {
        return;
    }
    if (image.preserveAspect && natural) {
        const float fit = std::min(size.x / natural->x, size.y / natural->y);
        size = {natural->x * fit, natural->y * fit};
    }
    const Placement place = Place(world, box_);
    const float pixelW = size.x * place.unitX;
    const float pixelH = size.y * place.unitY;
    if (pixelW < 0.5f || pixelH < 0.5f) {
        return;
    }
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    if (picture != nullptr) {
        texture = picture->texture;
        texW = picture->width;
        texH = picture->height;
    } else if (!solid) {
        const SpriteTexture* t = sprites_.Get(sprite, pixelW, pixelH);
        if (t == nullptr) {
            t = sprites_.Placeholder(pixelW, pixelH);
        }
        if (t == nullptr) {
            return;
        }
        texture = t->texture;
        texW = t->width;
        texH = t->height;
    }
    const Vec2 half{size.x * 0.5f, size.y * 0.5f};
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    switch (image.fillMethod) {
        case FillMethod::None:
            DrawQuad(texture, texW, texH, world, {}, half, 0.0f, 0.0f, 1.0f, 1.0f, tint);
            break;
        case FillMethod::Horizontal:
            if (fill > 0.0f) {
                DrawQuad(texture, texW, texH, world, {-half.x + half.x * fill, 0.0f},
                         {half.x * fill, half.y}, 0.0f, 0.0f, fill, 1.0f, tint);
            }
            break;
        case FillMethod::Vertical:
            if (fill > 0.0f) {
                DrawQuad(texture, texW, texH, world, {0.0f, -half.y + half.y * fill},
                         {half.x, half.y * fill}, 0.0f, 1.0f - fill, 1.0f, 1.0f, tint);
            }
            break;
        case FillMethod::Radial360:
            if (fill >= 1.0f) {
                DrawQuad(texture, texW, texH, world, {}, half, 0.0f, 0.0f, 1.0f, 1.0f, tint);
            } else if (fill > 0.0f) {
                DrawRadial(texture, world, {}, half, fill, image.fillClockwise, tint);
            }
            break;
    }
}

void SceneRenderer::DrawQuad(SDL_Texture* texture, int texWidth, int texHeight,
                             const Affine2& world, Vec2 center, Vec2 half, float u0, float v0,
                             float u1, float v1, const Color& tint) {
    const Placement place = Place(world, box_);
    const Vec2 c = box_.CanvasToOutput(world.Apply(center));
    const float w = half.x * 2.0f * place.unitX;
    const float h = half.y * 2.0f * place.unitY;
    SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    ++drawCalls_;
    if (texture == nullptr) {
        const bool axisAligned = std::fabs(place.angle) < 0.01;
        if (axisAligned) {
            SDL_SetRenderDrawBlendMode(renderer_,
                                       tint.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b),
                                   ToByte(tint.a));
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        const SDL_Color col{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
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
    if (whole && std::fabs(w - static_cast<float>(texWidth)) < 1.0f &&
        std::fabs(h - static_cast<float>(texHeight)) < 1.0f) {
        // Within a pixel of the texture's own size: draw it at exactly that size on whole pixels,
        // which the software renderer copies without resampling.
        dst = {std::round(c.x - static_cast<float>(texWidth) * 0.5f),
               std::round(c.y - static_cast<float>(texHeight) * 0.5f), static_cast<float>(texWidth),
               static_cast<float>(texHeight)};
    }
    SDL_Rect src{static_cast<int>(std::lround(u0 * texWidth)),
                 static_cast<int>(std::lround(v0 * texHeight)),
                 std::max(1, static_cast<int>(std::lround((u1 - u0) * texWidth))),
                 std::max(1, static_cast<int>(std::lround((v1 - v0) * texHeight)))};
    if (std::fabs(place.angle) < 0.01 && !place.flip) {
        SDL_RenderCopyF(renderer_, texture, whole ? nullptr : &src, &dst);
    } else if (const TurnedCopies::Copy* turned =
                   !software_
                       ? nullptr
                       : turned_.Get(
                             texture, whole ? nullptr : &src, static_cast<int>(std::lround(dst.w)),
                             static_cast<int>(std::lround(dst.h)), place.angle, place.flip)) {
        SDL_SetTextureColorMod(turned->texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
        SDL_SetTextureAlphaMod(turned->texture, ToByte(tint.a));
        const SDL_FRect at{std::round(c.x - static_cast<float>(turned->width) * 0.5f),
                           std::round(c.y - static_cast<float>(turned->height) * 0.5f),
                           static_cast<float>(turned->width), static_cast<float>(turned->height)};
        SDL_RenderCopyF(renderer_, turned->texture, nullptr, &at);
    } else {
        SDL_RenderCopyExF(renderer_, texture, whole ? nullptr : &src, &dst, place.angle, nullptr,
                          place.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

void SceneRenderer::DrawRadial(SDL_Texture* texture, const Affine2& world, Vec2 center, Vec2 half,
                               float amount, bool clockwise, const Color& tint) {
    const SDL_Color col{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    auto vertex = [&](float u, float v) {
        const Vec2 local{center.x + (u - 0.5f) * 2.0f * half.x,
                         center.y + (0.5f - v) * 2.0f * half.y};
        const Vec2 p = box_.CanvasToOutput(world.Apply(local));
        return SDL_Vertex{{p.x, p.y}, col, {u, v}};
    };
    // Points on the square's rim at an angle measured from the top, clockwise on screen.
    auto rim = [&](float degrees) {
        const float a = degrees / kRadToDeg;
        const float dx = std::sin(a) * (clockwise ? 1.0f : -1.0f);
        const float dy = -std::cos(a);
        const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        return vertex(0.5f + dx * t, 0.5f + dy * t);
    };
    vertices_.clear();
    vertices_.push_back(vertex(0.5f, 0.5f));
    const float end = amount * 360.0f;
    vertices_.push_back(rim(0.0f));
    for (float corner = 45.0f; corner < end; corner += 90.0f) {
        vertices_.push_back(rim(corner));
    }
    vertices_.push_back(rim(end));
    if (texture != nullptr) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    int indices[3 * 8];
    int count = 0;
    for (size_t i = 1; i + 1 < vertices_.size(); ++i) {
        indices[count++] = 0;
        indices[count++] = static_cast<int>(i);
        indices[count++] = static_cast<int>(i + 1);
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices, count);
    ++drawCalls_;
}

void SceneRenderer::DrawGlow(const GameObject& object, const Affine2& world, float strength,
                             float alpha) {
    const SpriteTexture* glow = sprites_.Glow();
    if (glow == nullptr) {
        return;
    }
    const float side = std::max({object.size.x, object.size.y, 60.0f}) * 1.6f;
    Color tint = kGlowColor;
    tint.a = std::clamp(strength * alpha * 0.9f, 0.0f, 1.0f);
    SDL_SetTextureBlendMode(glow->texture, SDL_BLENDMODE_ADD);
    DrawQuad(glow->texture, glow->width, glow->height, world, {}, {side * 0.5f, side * 0.5f}, 0.0f,
             0.0f, 1.0f, 1.0f, tint);
}

void SceneRenderer::DrawText(const GameObject& object, const Text& text, const Affine2& world,
                             float alpha) {
    if (text.text.empty()) {
        return;
    }
    Color base = text.color;
    if (base.a * alpha <= 0.002f) {
        return;
    }
    // Text is never mirrored: undo a flip of the axes before placing the glyphs.
    Affine2 m = world;
    if (m.a * m.d - m.b * m.c < 0.0f) {
        m = m * Affine2::Trs({}, 0.0f, {-1.0f, 1.0f});
    }
    const Placement place = Place(m, box_);
    const float exactPixels = text.fontSize * place.unitY;
    if (exactPixels < 3.0f || place.unitX <= 0.0f) {
        return;
    }
    // Glyphs are rendered at the nearest whole pixel size and drawn unscaled (k = 1), which is
    // both sharp and the fast path.
    const int bucket = static_cast<int>(std::lround(exactPixels));
    const float k = 1.0f;
    const float boxWidth = object.size.x > 0.0f ? object.size.x * place.unitX / k : 0.0f;
    const TextLayout* layout = texts_.Layout(text, bucket, boxWidth);
    if (layout == nullptr) {
        return;
    }
    const float left = object.size.x > 0.0f ? -object.size.x * 0.5f : 0.0f;
    const float top = layout->height * k / place.unitY * 0.5f;
    const float o = layout->outlinePixels;
    for (const auto& piece : layout->pieces) {
        // The pieces carry their colours; only the opacity is applied here.
        const Color tint{1.0f, 1.0f, 1.0f, std::clamp(piece.color.a * base.a * alpha, 0.0f, 1.0f)};
        if (piece.outline) {
            const TextTexture& t = *piece.outline;
            const Color ink = tint;
            const Vec2 centre{left + (piece.x - o + t.width * 0.5f) * k / place.unitX,
                              top - (piece.y - o + t.height * 0.5f) * k / place.unitY};
            DrawQuad(t.texture, t.width, t.height, m, centre,
                     {t.width * 0.5f * k / place.unitX, t.height * 0.5f * k / place.unitY}, 0.0f,
                     0.0f, 1.0f, 1.0f, ink);
        }
        const TextTexture& t = *piece.fill;
        const Vec2 centre{left + (piece.x + t.width * 0.5f) * k / place.unitX,
                          top - (piece.y + t.height * 0.5f) * k / place.unitY};
        DrawQuad(t.texture, t.width, t.height, m, centre,
                 {t.width * 0.5f * k / place.unitX, t.height * 0.5f * k / place.unitY}, 0.0f, 0.0f,
                 1.0f, 1.0f, tint);
    }
}

void SceneRenderer::DrawGui(const ImmediateGui& gui) {
    const auto& labels = gui.labels();
    while (guiTexts_.size() < labels.size()) {
        guiTexts_.push_back(std::make_unique<Text>());
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        const GuiLabel& label = labels[i];
        Text& model = *guiTexts_[i];
        model.text = label.text;
        model.color = label.color;
        model.richText = false;
        model.alignment = label.anchor == GuiAnchor::UpperLeft     ? TextAlign::Left
                          : label.anchor == GuiAnchor::UpperCenter ? TextAlign::Center
                                                                   : TextAlign::Right;
        const TextLayout* layout =
            texts_.Layout(model, label.fontSize, static_cast<float>(std::max(label.rect.width, 0)));
        if (layout == nullptr) {
            continue;
        }
        const float o = layout->outlinePixels;
        const Uint8 alpha = ToByte(label.color.a);
        auto copy = [&](const TextTexture& t, float x, float y) {
            SDL_SetTextureColorMod(t.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(t.texture, alpha);
            const SDL_FRect dst{std::round(static_cast<float>(label.rect.x) + x),
                                std::round(static_cast<float>(label.rect.y) + y),
                                static_cast<float>(t.width), static_cast<float>(t.height)};
            ++drawCalls_;
            SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
        };
        for (const auto& piece : layout->pieces) {
            if (piece.outline) {
                copy(*piece.outline, piece.x - o, piece.y - o);
            }
            copy(*piece.fill, piece.x, piece.y);
        }
    }
}

void SceneRenderer::DrawParticles(const ParticleSystem& system, const Affine2& world, float alpha) {
    Emitter& e = emitters_[&system];
    e.lastSeen = frame_;
    if (system.isPlaying) {
        e.playCount = system.playCount;
        e.stopTime = -1.0;
    } else if (e.playCount != system.playCount || system.playCount == 0) {
        return;  // never seen playing: nothing to show
    } else if (e.stopTime < 0.0) {
        e.stopTime = now_;
    }
    const double start = system.playStartTime;
    const float lifetime = std::max(0.05f, system.lifetime);
    double end = e.stopTime >= 0.0 ? e.stopTime : now_;
    if (!system.loop) {
        end = std::min(end, start + lifetime);
    }
    if (now_ - end > lifetime) {
        return;
    }
    const SpriteTexture* texture = nullptr;
    const Placement place = Place(world, box_);
    const float sizeScale = std::sqrt(place.unitX * place.unitY);
    const float pixels = system.particleSize * sizeScale;
    if (pixels < 0.5f) {
        return;
    }
    texture = sprites_.Get(system.sprite, pixels, pixels);
    const Vec2 origin = world.Apply({});
    const uint32_t seed = Hash(static_cast<uint32_t>(system.playCount) * 7919u);
    auto drawOne = [&](uint32_t index, double born) {
        const float age = static_cast<float>(now_ - born);
        if (age < 0.0f || age >= lifetime) {
            return;
        }
        const uint32_t h1 = Hash(seed ^ (index * 2654435761u));
        const uint32_t h2 = Hash(h1);
        const uint32_t h3 = Hash(h2);
        const float u = age / lifetime;
        const float angle = (system.direction + (Unit(h1) - 0.5f) * system.spread) / kRadToDeg;
        const float speed = system.speed * (0.6f + 0.4f * Unit(h2));
        const float travel = speed * age * (1.0f - 0.35f * u);
        const Vec2 p = origin + Vec2{std::cos(angle), std::sin(angle)} * travel;
        const float size = system.particleSize * (0.7f + 0.6f * Unit(h3)) * (1.0f - 0.5f * u);
        Color tint = system.color;
        tint.a *= alpha * (1.0f - u) * std::min(1.0f, u * 10.0f + 0.2f);
        const Affine2 at = Affine2::Trs(p, Unit(h3) * 360.0f + age * 90.0f, {1.0f, 1.0f});
        const Vec2 half{size * 0.5f * sizeScale / box_.scale, size * 0.5f * sizeScale / box_.scale};
        if (texture != nullptr) {
            DrawQuad(texture->texture, texture->width, texture->height, at, {}, half, 0.0f, 0.0f,
                     1.0f, 1.0f, tint);
        } else {
            DrawQuad(nullptr, 0, 0, at, {}, half, 0.0f, 0.0f, 1.0f, 1.0f, tint);
        }
    };
    int drawn = 0;
    for (int i = 0; i < system.burst && drawn < kMaxParticles; ++i, ++drawn) {
        drawOne(0x80000000u + static_cast<uint32_t>(i), start);
    }
    if (system.rate > 0.0f) {
        const double rate = system.rate;
        const double firstBorn = std::max(start, now_ - lifetime);
        const int64_t first = static_cast<int64_t>(std::ceil((firstBorn - start) * rate));
        const int64_t last = static_cast<int64_t>(std::floor((end - start) * rate));
        for (int64_t i = std::max<int64_t>(first, last - kMaxParticles);
             i <= last && drawn < kMaxParticles; ++i, ++drawn) {
            drawOne(static_cast<uint32_t>(i), start + static_cast<double>(i) / rate);
        }
    }
}

}  // namespace quillow
