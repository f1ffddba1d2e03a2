/*
 * Turns a scene into a stream of quads and text pieces for a PaintTarget, and does the same for
 * the overlay's labels. Paint first stores the letterbox, the time and a new frame number, which
 * the other drawing steps read. It then draws the scenery, the backdrop and the object tree, where
 * each object hands a copy of its world matrix, opacity and animation flags down to its children.
 * Nothing is kept per particle: positions are worked out afresh from the clock. What lasts between
 * frames is cached text layouts and sizes, the overlay's label models, and a small record per
 * particle system of when it stopped.
 */
#include "platform/ScenePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/AnimationPose.h"
#include "platform/Comfort.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

// Multiplying by this turns radians into degrees; dividing by it turns degrees into radians, as
// the fill outline and the particles do.
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
// How far a pressed control's contents sink, as a share of its height (the art's pressed faces
// sit 8 px lower on a 300 px control).
constexpr float kPressedSink = 0.027f;
// The cap for one particle system in one frame, shared by its burst and its steady stream.
constexpr int kMaxParticles = 400;
const Color kGlowColor = Color::Rgba(0xFF, 0xE0, 0x66);

// A fixed integer mix with no state: the same input gives the same result on every frame, which
// keeps a particle on its path although nothing about it is stored. Zero maps to zero.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Maps a hash to 0 to 1, both ends included. Only the low 24 bits are used, since a float holds
// every integer of that size exactly.
float Unit(uint32_t h) {
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

Placement Place(const Affine2& m, const Letterbox& box) {
    Placement p;
    p.unitX = std::sqrt(m.a * m.a + m.b * m.b) * box.scale;
    p.unitY = std::sqrt(m.c * m.c + m.d * m.d) * box.scale;
    p.angle = -std::atan2(-m.c, m.d) * kRadToDeg;
    p.flip = (m.a * m.d - m.b * m.c) < 0.0f;
    return p;
}

// With amount 0.5, clockwise, the end is at 180 degrees and the points are the centre, (0.5, 0),
// the corners (1, 0) and (1, 1), then (0.5, 1). A full turn gives seven points, within the space
// reserved.
std::vector<Vec2> RadialFillOutline(float amount, bool clockwise) {
    // Points on the square's rim at an angle measured from the top, clockwise on screen.
    auto rim = [&](float degrees) {
        const float a = degrees / kRadToDeg;
        const float dx = std::sin(a) * (clockwise ? 1.0f : -1.0f);
        const float dy = -std::cos(a);
        // Stretches the direction until its longer component is 0.5, which puts the point on the
        // square's edge rather than on a circle. Sine and cosine are not zero together, so the
        // divisor stays above zero.
        const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        return Vec2{0.5f + dx * t, 0.5f + dy * t};
    };
    std::vector<Vec2> points;
    points.reserve(8);
    points.push_back({0.5f, 0.5f});
    const float end = std::clamp(amount, 0.0f, 1.0f) * 360.0f;
    points.push_back(rim(0.0f));
    // Corners lie at 45, 135, 225 and 315 degrees. The strict comparison keeps a corner from being
    // added twice when the fill ends on it: at amount 0.125 the end point itself is the corner.
    for (float corner = 45.0f; corner < end; corner += 90.0f) {
        points.push_back(rim(corner));
    }
    points.push_back(rim(end));
    return points;
}

// Three entries per pixel, so a 2 x 2 picture needs at least 12. The sign tests must come first,
// because a negative width would become a huge number in the cast; casting before multiplying
// keeps the product out of int range limits.
bool PictureUsable(const RgbImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() >= static_cast<size_t>(image.width) * image.height * 3;
}

// The target is held by reference and also supplies the measurer for the layout cache, so it must
// outlive the painter.
ScenePainter::ScenePainter(PaintTarget& target) : target_(target), layouts_(target.measurer()) {}

// The three members are set before any drawing because the helpers read them instead of taking
// parameters. The root state starts with an opacity of 1 and no flip or walk frame.
void ScenePainter::Paint(const Scene& scene, double now, const Letterbox& box) {
    box_ = box;
    now_ = now;
    ++frame_;
    target_.BeginFrame(box, barColor);
    PaintScenery(scene);
    target_.Backdrop(background, skyColor);
    Inherited root;
    for (const auto& object : scene.roots()) {
        PaintObject(*object, root);
    }
    target_.EndFrame();
    layouts_.EndFrame();
    // PaintParticles stamps `lastSeen` on each call, so only systems that are no longer reached
    // age out. The sweep runs every 120 frames, so an entry goes at some point between 301 and 420
    // frames after its last use.
    if (frame_ % 120 == 0) {
        std::erase_if(emitters_, [&](const auto& kv) { return frame_ - kv.second.lastSeen > 300; });
    }
}

void ScenePainter::PaintScenery(const Scene& scene) {
    const std::vector<SceneryTile> tiles = box_.SceneryTiles();
    if (tiles.empty()) {
        return;
    }
    // The default, replaced only if the scenery object is active and has an enabled Image that
    // names a sprite.
    const std::string* sprite = &background;
    if (const GameObject* art = scene.Find(sceneryObject);
        art != nullptr && art->activeInHierarchy()) {
        if (const Image* image = art->GetComponent<Image>();
            image != nullptr && image->enabled() && !image->sprite.empty()) {
            sprite = &image->sprite;
        }
    }
    // Returning here leaves the bar colour that BeginFrame has already filled in.
    if (sprite->empty() || !target_.NaturalSize(*sprite)) {
        return;
    }
    PaintQuad quad;
    quad.source = PaintSource::Sprite;
    quad.sprite = *sprite;
    quad.missing = MissingArt::Solid;
    // The size of the whole picture on the canvas, not of the tile, so that every tile asks for
    // the same raster and its u, v range picks the part.
    quad.pixelWidth = box_.canvasPixelWidth();
    quad.pixelHeight = box_.canvasPixelHeight();
    for (const SceneryTile& tile : tiles) {
        // Only the copies beside the canvas are shaded: the sky and grass bands above and below
        // run on seamlessly.
        const float shade = tile.beside ? sceneryShade : 1.0f;
        quad.tint = Color{shade, shade, shade, 1.0f};
        quad.world = Affine2::Trs(tile.center, 0.0f, {tile.mirrored ? -1.0f : 1.0f, 1.0f});
        quad.half = tile.half;
        quad.u0 = tile.u0;
        quad.v0 = tile.v0;
        quad.u1 = tile.u1;
        quad.v1 = tile.v1;
        target_.Scenery(quad);
    }
}

// Works in two passes: first the components are gathered, so that a CanvasGroup or Animator counts
// wherever it stands in the list, then the drawing is done. `here` is a copy, so its changes reach
// the children but not the siblings. An inactive or destroyed object takes its whole subtree out.
void ScenePainter::PaintObject(const GameObject& object, const Inherited& parent) {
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
        // The first enabled component of each kind is the one drawn. A failed cast leaves the
        // pointer null, so the search goes on with the next component; a second Image falls
        // through the later tests and has no effect.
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
            // Multiplied on the right, so the pose acts in the object's own axes, and the children
            // move with it.
            here.world = here.world * Affine2::Trs(pose.offset, pose.rotation, pose.scale);
            // A standing animator, with X and Y both 0, keeps the flip it inherited; a moving one
            // whose pose is not flipped clears it. The walk frame below is replaced either way.
            if (pose.flipX) {
                here.flipX = true;
            } else if (animator->GetFloat("X") != 0.0f || animator->GetFloat("Y") != 0.0f) {
                here.flipX = false;
            }
            here.walkFrame = pose.walkFrame;
            glow = std::max(glow, pose.glow);
        }
    }
    // Opacity is only ever multiplied by factors from 0 to 1 on the way down, so no descendant
    // could be more visible and the subtree can be skipped.
    if (here.alpha <= 0.002f) {
        return;
    }
    const bool pressed = button != nullptr && button->pressed && button->interactable;
    if (image != nullptr) {
        const std::string* sprite = &image->sprite;
        float darken = 1.0f;
        if (button != nullptr) {
            // A disabled sprite comes first, then a pressed one, and darkening is the last resort.
            // A disabled button without a sprite for that state keeps its normal face, since
            // `pressed` is false for it.
            if (!button->interactable && !button->disabledSprite.empty()) {
                sprite = &button->disabledSprite;
            } else if (pressed && !button->pressedSprite.empty()) {
                sprite = &button->pressedSprite;
            } else if (pressed) {
                darken = 0.85f;
            }
        }
        // Comes after the button's choice, so the walking variant is sought for the sprite
        // actually shown; without one that sprite stays.
        if (here.walkFrame && !sprite->empty()) {
            if (const std::string* walk = target_.Variant(*sprite, "_walk")) {
                sprite = walk;
            }
        }
        Affine2 imageWorld = here.world;
        // The mirror goes into a separate matrix, so that the glow, text, particles and child
        // positions are not mirrored. Children inherit only the flag, and each image turns about
        // its own centre.
        if (here.flipX) {
            imageWorld = imageWorld * Affine2::Trs({}, 0.0f, {-1.0f, 1.0f});
        }
        PaintImage(object, *image, *sprite, imageWorld, here.alpha, darken);
    }
    if (glow > 0.0f) {
        PaintGlow(object, here.world, glow, here.alpha);
    }
    if (text != nullptr) {
        PaintLabel(object, *text, here.world, here.alpha);
    }
    if (particles != nullptr) {
        PaintParticles(*particles, here.world, here.alpha);
    }
    if (object.childCount() == 0) {
        return;
    }
    // Done after the object's own drawing, so the face stays and only the contents move. The shift
    // is negative because y points up: a 300 unit high control lowers them by 8.1 units.
    if (pressed) {
        here.world =
            here.world * Affine2::Trs({0.0f, -object.size.y * kPressedSink}, 0.0f, {1.0f, 1.0f});
    }
    for (const auto& child : object.children()) {
        PaintObject(*child, here);
    }
}

void ScenePainter::PaintImage(const GameObject& object, const Image& image,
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
    // A usable run-time picture wins over the sprite; one with too few pixels falls back to it.
    const RgbImage* picture =
        image.picture != nullptr && PictureUsable(*image.picture) ? image.picture.get() : nullptr;
    const bool solid = picture == nullptr && (sprite.empty() || sprite == "dim");
    Vec2 size = object.size;
    std::optional<Vec2> natural;
    if (picture != nullptr) {
        natural = Vec2{static_cast<float>(picture->width), static_cast<float>(picture->height)};
    } else if (!solid) {
        natural = target_.NaturalSize(sprite);
        // One missing dimension is enough for both to be replaced by the sprite's own. If that is
        // unknown too, the next test drops the image; a missing sprite on an object with a size
        // still goes to the target, as a placeholder.
        if ((size.x <= 0.0f || size.y <= 0.0f) && natural) {
            size = *natural;
        }
    }
    if (size.x <= 0.0f || size.y <= 0.0f) {
        return;
    }
    // The smaller ratio makes the picture fit inside the rectangle: 50 x 50 art in a 200 x 100 box
    // gets min(4, 2) = 2 and is drawn 100 x 100, centred. Plain rectangles have no natural size
    // and fill the box.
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
    PaintQuad quad;
    quad.source = picture != nullptr ? PaintSource::Picture
                  : solid            ? PaintSource::Solid
                                     : PaintSource::Sprite;
    quad.sprite = sprite;
    // Points at the Image's own handle rather than a copy, so it is good only while that Image
    // lives.
    quad.picture = picture != nullptr ? &image.picture : nullptr;
    quad.pixelWidth = pixelW;
    quad.pixelHeight = pixelH;
    quad.world = world;
    quad.tint = tint;
    const Vec2 half{size.x * 0.5f, size.y * 0.5f};
    quad.half = half;
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    switch (image.fillMethod) {
        case FillMethod::None:
            target_.Quad(quad);
            break;
        case FillMethod::Horizontal:
            if (fill > 0.0f) {
                // Shrinks about the left edge. With half.x 50 and fill 0.25 the centre is -37.5
                // and the half width 12.5, covering -50 to -25 and u from 0 to 0.25. The pixel
                // size stays that of the full picture, so a moving fill does not change the raster
                // size.
                quad.center = {-half.x + half.x * fill, 0.0f};
                quad.half = {half.x * fill, half.y};
                quad.u1 = fill;
                target_.Quad(quad);
            }
            break;
        case FillMethod::Vertical:
            if (fill > 0.0f) {
                // Grows from the bottom edge. Since v runs down the picture while y runs up, the
                // bottom quarter starts at v = 0.75.
                quad.center = {0.0f, -half.y + half.y * fill};
                quad.half = {half.x, half.y * fill};
                quad.v0 = 1.0f - fill;
                target_.Quad(quad);
            }
            break;
        case FillMethod::Radial360:
            // A full circle is the plain quad and needs no polygon; an empty one draws nothing.
            if (fill >= 1.0f) {
                target_.Quad(quad);
            } else if (fill > 0.0f) {
                target_.Radial(quad, RadialFillOutline(fill, image.fillClockwise));
            }
            break;
    }
}

void ScenePainter::PaintGlow(const GameObject& object, const Affine2& world, float strength,
                             float alpha) {
    // The disc is square and reaches past the object: 100 x 50 gives a side of 160. The floor of
    // 60 gives an object without a size a disc of 96.
    const float side = std::max({object.size.x, object.size.y, 60.0f}) * 1.6f;
    PaintQuad quad;
    quad.source = PaintSource::Glow;
    quad.world = world;
    quad.half = {side * 0.5f, side * 0.5f};
    const Placement place = Place(world, box_);
    quad.pixelWidth = side * place.unitX;
    quad.pixelHeight = side * place.unitY;
    quad.tint = kGlowColor;
    quad.tint.a = std::clamp(strength * alpha * 0.9f, 0.0f, 1.0f);
    quad.blend = PaintBlend::Add;
    target_.Quad(quad);
}

int ScenePainter::ScaledPixels(const Text& text, int pixels, float boxWidth, float boxHeight) {
    // Labels come and go; a bounded memory is rebuilt in a frame or two.
    if (scaledSizes_.size() > 4096) {
        scaledSizes_.clear();
    }
    // A reference into the map, so the clearing above must come before it. A new entry has
    // `chosen` 0, which forces the first computation.
    ScaledSize& known = scaledSizes_[&text];
    const int width = static_cast<int>(boxWidth);
    const int height = static_cast<int>(boxHeight);
    // The box is compared in whole pixels, so movement below a pixel does not lay the text out
    // again. The text is compared by content, since the key is only the object's address.
    if (known.chosen == 0 || known.text != text.text || known.scale != Comfort::textScale ||
        known.pixels != pixels || known.boxWidth != width || known.boxHeight != height) {
        known = {text.text,
                 Comfort::textScale,
                 pixels,
                 width,
                 height,
                 ScaledFontPixels(text, pixels, Comfort::textScale, boxWidth, boxHeight,
                                  layouts_.measurer())};
    }
    return known.chosen;
}

void ScenePainter::PaintLabel(const GameObject& object, const Text& text, const Affine2& world,
                              float alpha) {
    if (text.text.empty()) {
        return;
    }
    const Color base = text.color;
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
    // Too small to read below three pixels. The test on unitX also protects the target, whose
    // placement formula divides by it.
    if (exactPixels < 3.0f || place.unitX <= 0.0f) {
        return;
    }
    // Glyphs are laid out at the nearest whole pixel size and drawn unscaled, which is both sharp
    // and the fast path.
    int bucket = static_cast<int>(std::lround(exactPixels));
    const float boxWidth = object.size.x > 0.0f ? object.size.x * place.unitX : 0.0f;
    // A scale of 1 or less leaves the designed size alone and skips the costly search.
    if (Comfort::textScale > 1.0f) {
        bucket = ScaledPixels(text, bucket, boxWidth, std::max(object.size.y, 0.0f) * place.unitY);
    }
    const TextBlock* layout = layouts_.Layout(text, bucket, boxWidth);
    if (layout == nullptr) {
        return;
    }
    PaintText piece;
    piece.block = layout;
    piece.world = m;
    piece.left = object.size.x > 0.0f ? -object.size.x * 0.5f : 0.0f;
    // The layout height is in pixels, so it is brought back to local units and halved to centre
    // the block: 40 pixels at 2 pixels per unit give a top of 10, and the text runs from 10 to
    // -10.
    piece.top = layout->height / place.unitY * 0.5f;
    piece.unitX = place.unitX;
    piece.unitY = place.unitY;
    for (const auto& p : layout->pieces) {
        piece.piece = &p;
        // The pieces carry their colours; only the opacity is applied here.
        piece.opacity = std::clamp(p.color.a * base.a * alpha, 0.0f, 1.0f);
        if (p.outlined) {
            piece.outline = true;
            target_.TextPiece(piece);
        }
        piece.outline = false;
        target_.TextPiece(piece);
    }
}

// Models are matched to labels by position and the pool only grows. Holding them by pointer keeps
// their addresses the same when the vector reallocates, which a cache fed with them can rely on.
void ScenePainter::PaintGui(const ImmediateGui& gui) {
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
        const TextBlock* layout = layouts_.Layout(
            model, label.fontSize, static_cast<float>(std::max(label.rect.width, 0)));
        if (layout == nullptr) {
            continue;
        }
        PaintText piece;
        piece.block = layout;
        piece.onScreen = true;
        piece.opacity = std::clamp(label.color.a, 0.0f, 1.0f);
        // Text starts at the rectangle's top-left corner; the rectangle's height plays no part,
        // and neither does the letterbox.
        piece.screenX = static_cast<float>(label.rect.x);
        piece.screenY = static_cast<float>(label.rect.y);
        for (const auto& p : layout->pieces) {
            piece.piece = &p;
            if (p.outlined) {
                piece.outline = true;
                target_.TextPiece(piece);
            }
            piece.outline = false;
            target_.TextPiece(piece);
        }
    }
}

// Rebuilds the visible particles from the play's start time, their index and a hash, so skipped
// frames do no harm. The record per system is needed only to let living particles finish after a
// stop.
void ScenePainter::PaintParticles(const ParticleSystem& system, const Affine2& world, float alpha) {
    Emitter& e = emitters_[&system];
    e.lastSeen = frame_;
    // While playing, the play count is noted and the stop time cleared. Once stopped, the first
    // frame to notice it fixes the stop time, and no particle is born after that. A play that
    // began and ended between two frames has a count not seen here and shows nothing.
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
    // `end` is the last moment of birth, and a particle lives one lifetime beyond it. A single
    // play started at 10 with a lifetime of 2 has births until 12 and is over after 14.
    if (!system.loop) {
        end = std::min(end, start + lifetime);
    }
    if (now_ - end > lifetime) {
        return;
    }
    const Placement place = Place(world, box_);
    const float sizeScale = std::sqrt(place.unitX * place.unitY);
    const float pixels = system.particleSize * sizeScale;
    if (pixels < 0.5f) {
        return;
    }
    target_.PrepareSprite(system.sprite, pixels, pixels);
    PaintQuad quad;
    quad.source = PaintSource::Sprite;
    quad.sprite = system.sprite;
    quad.missing = MissingArt::Solid;
    quad.pixelWidth = pixels;
    quad.pixelHeight = pixels;
    const Vec2 origin = world.Apply({});
    // The play count in the seed makes each play look different while one play stays the same from
    // frame to frame.
    const uint32_t seed = Hash(static_cast<uint32_t>(system.playCount) * 7919u);
    auto paintOne = [&](uint32_t index, double born) {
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
        // Slows the flight without reversing it: at the end of its life a particle has covered 65%
        // of speed times age.
        const float travel = speed * age * (1.0f - 0.35f * u);
        const Vec2 p = origin + Vec2{std::cos(angle), std::sin(angle)} * travel;
        const float size = system.particleSize * (0.7f + 0.6f * Unit(h3)) * (1.0f - 0.5f * u);
        Color tint = system.color;
        // Fades in from 0.2 to full strength over the first 8% of life, while the other factor
        // falls steadily to zero.
        tint.a *= alpha * (1.0f - u) * std::min(1.0f, u * 10.0f + 0.2f);
        quad.world = Affine2::Trs(p, Unit(h3) * 360.0f + age * 90.0f, {1.0f, 1.0f});
        // The particle's matrix is built in canvas units, not under the object's own, so the
        // object's scale is put in by hand; sizeScale also holds the letterbox scale, which is
        // divided out again.
        quad.half = {size * 0.5f * sizeScale / box_.scale, size * 0.5f * sizeScale / box_.scale};
        quad.tint = tint;
        target_.Quad(quad);
    };
    int drawn = 0;
    for (int i = 0; i < system.burst && drawn < kMaxParticles; ++i, ++drawn) {
        // The high bit keeps burst indices apart from those of the stream, which count from 0, so
        // the two do not share random values.
        paintOne(0x80000000u + static_cast<uint32_t>(i), start);
    }
    if (system.rate > 0.0f) {
        const double rate = system.rate;
        // Particle i is born at start + i / rate, so the living ones form a range of indices and
        // older ones are not visited. At rate 10, lifetime 1 and 5 seconds into a loop, that is 40
        // to 50, and 40 has just reached its full age and is not drawn.
        const double firstBorn = std::max(start, now_ - lifetime);
        const int64_t first = static_cast<int64_t>(std::ceil((firstBorn - start) * rate));
        const int64_t last = static_cast<int64_t>(std::floor((end - start) * rate));
        // Moves the start forward when the range is longer than the cap, so a dense stream loses
        // its oldest particles first.
        for (int64_t i = std::max<int64_t>(first, last - kMaxParticles);
             i <= last && drawn < kMaxParticles; ++i, ++drawn) {
            paintOne(static_cast<uint32_t>(i), start + static_cast<double>(i) / rate);
        }
    }
}

}  // namespace quillow
