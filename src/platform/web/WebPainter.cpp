/*
 * Writes each frame as a flat list of floats, with a side buffer for text, and hands both to the
 * page's canvas script in one call. Draw empties the lists, lets the video or the shared painter
 * fill them through the painting methods here, adds the camera effects and flushes. Sprites are
 * referred to by numbers announced once in the list, while pictures made at run time are uploaded
 * as pixels outside it. An operation must be written whole or taken back, since the list has no
 * separators. The canvas also measures text, with the answers cached, and Capture reads its pixels
 * back.
 */
#include "platform/web/WebPainter.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/CameraLook.h"
#include "platform/ImmediateGui.h"
#include "platform/Scene.h"
#include "platform/VideoPlayer.h"

extern "C" {
// src/platform/web/js/canvas.js
void quillow_canvas_preload(const char* names, int length);
void quillow_canvas_frame(const float* commands, int count, const char* strings, int length,
                          int width, int height);
void quillow_canvas_picture(int id, int width, int height, const uint8_t* rgba);
void quillow_canvas_forget_picture(int id);
float quillow_canvas_measure(const char* text, int length, int pixels, int bold);
void quillow_canvas_metrics(int pixels, int bold, float* ascentAndDescent);
int quillow_canvas_capture(int x, int y, int width, int height, uint8_t* rgba);
}

namespace quillow {

namespace {

// The page's operations (canvas.js reads the same numbers).
enum Op : int {
    // Each operation is its number followed by a fixed run of floats; only kRadial and kEffects
    // have a part of varying length, and they put its count in front. A change in the order or
    // number of values pushed below has to be made in canvas.js too.
    kBegin = 1,
    kBackdrop = 2,
    kQuad = 3,
    kRadial = 4,
    kText = 5,
    kEnd = 6,
    kEffects = 7,
    kName = 8,
    kScenery = 9,
};
// Solid, glow and placeholder quads go out with id 0.
enum Source : int { kSolid = 0, kSprite = 1, kPicture = 2, kGlow = 3, kPlaceholder = 4 };

// Upper limit on remembered text widths.
constexpr size_t kMaxMeasured = 8192;

}  // namespace

const CanvasTextMeasurer::Metrics& CanvasTextMeasurer::MetricsFor(int pixels, bool bold) {
    // Size and weight share one number: 20 pixels gives 40 for regular and 41 for bold.
    const int key = pixels * 2 + (bold ? 1 : 0);
    auto it = metrics_.find(key);
    if (it == metrics_.end()) {
        float values[2] = {0.0f, 0.0f};
        quillow_canvas_metrics(pixels, bold ? 1 : 0, values);
        it = metrics_.emplace(key, Metrics{values[0], values[1]}).first;
    }
    return it->second;
}

float CanvasTextMeasurer::Width(std::string_view text, int pixels, bool bold) {
    if (text.empty()) {
        return 0.0f;
    }
    // The weight letter also separates the size from the text: "2x" at size 1 becomes "1r2x",
    // while "x" at size 12 becomes "12rx".
    key_.assign(std::to_string(pixels));
    key_.push_back(bold ? 'b' : 'r');
    key_.append(text);
    auto it = widths_.find(key_);
    if (it != widths_.end()) {
        return it->second;
    }
    // Changing text such as counters would grow the cache without end. It is emptied whole at the
    // limit, and the texts still in use are measured again.
    if (widths_.size() >= kMaxMeasured) {
        widths_.clear();
    }
    const float w =
        quillow_canvas_measure(text.data(), static_cast<int>(text.size()), pixels, bold ? 1 : 0);
    widths_.emplace(key_, w);
    return w;
}

float CanvasTextMeasurer::LineSkip(int pixels, bool bold) {
    return LineHeight(pixels, bold);
}

// Ascent and descent are rounded up separately, so the baseline and the line's bottom both fall on
// whole pixels: 14.2 and 3.1 give 15 + 4 = 19, not 18.
float CanvasTextMeasurer::LineHeight(int pixels, bool bold) {
    const Metrics& m = MetricsFor(pixels, bold);
    return std::ceil(m.ascent) + std::ceil(m.descent);
}

float CanvasTextMeasurer::Ascent(int pixels, bool bold) {
    return std::ceil(MetricsFor(pixels, bold).ascent);
}

WebPainter::WebPainter(const std::filesystem::path& assetsDir)
    : art_(assetsDir / "art"), painter_(*this) {
    // Clearing a vector keeps its memory, so later frames reuse this space.
    commands_.reserve(16384);
    // The browser starts fetching every picture now, so the first frames have their art.
    std::string names;
    for (const std::string& id : art_.List()) {
        names += id;
        names.push_back('\n');
    }
    quillow_canvas_preload(names.data(), static_cast<int>(names.size()));
}

// The page keeps its own copy of each uploaded picture until told to forget it.
WebPainter::~WebPainter() {
    for (const auto& [key, picture] : pictures_) {
        quillow_canvas_forget_picture(picture.id);
    }
}

void WebPainter::PushColor(const Color& c) {
    Push(std::clamp(c.r, 0.0f, 1.0f));
    Push(std::clamp(c.g, 0.0f, 1.0f));
    Push(std::clamp(c.b, 0.0f, 1.0f));
    Push(std::clamp(c.a, 0.0f, 1.0f));
}

// Text is sent as offset and length in bytes: with 10 bytes already stored, "Score" pushes 10 and
// 5. The offsets hold for this frame only, as Draw empties the buffer.
void WebPainter::PushString(std::string_view text) {
    Push(static_cast<float>(strings_.size()));
    Push(static_cast<float>(text.size()));
    strings_.append(text);
}

// Numbers count from 1, leaving 0 for "no sprite", and last for the painter's lifetime, so the
// page has to remember each name after its one kName. The first request writes that kName into the
// list, so it must come before an operation is begun, not in the middle of one.
int WebPainter::SpriteId(std::string_view sprite) {
    auto it = spriteIds_.find(std::string(sprite));
    if (it != spriteIds_.end()) {
        return it->second;
    }
    const int id = static_cast<int>(spriteIds_.size()) + 1;
    spriteIds_.emplace(std::string(sprite), id);
    Push(kName);
    Push(static_cast<float>(id));
    PushString(sprite);
    return id;
}

// Looked up by address, but an address can be reused once its picture is freed, so the weak
// reference must still lead to the same picture; otherwise the old upload is forgotten and a new
// one made. Pixels are sent once, so changing a picture in place would not show.
int WebPainter::PictureId(const std::shared_ptr<const RgbImage>& picture) {
    auto it = pictures_.find(picture.get());
    if (it != pictures_.end() && it->second.source.lock() == picture) {
        return it->second.id;
    }
    if (it != pictures_.end()) {
        quillow_canvas_forget_picture(it->second.id);
        pictures_.erase(it);
    }
    const RgbImage& image = *picture;
    std::vector<uint8_t> rgba(static_cast<size_t>(image.width) * image.height * 4);
    // Widens three bytes a pixel to four, fully opaque: pixel 2 is read from bytes 6 to 8 and
    // written to 8 to 11.
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
        rgba[i * 4 + 0] = image.pixels[i * 3 + 0];
        rgba[i * 4 + 1] = image.pixels[i * 3 + 1];
        rgba[i * 4 + 2] = image.pixels[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    const int id = nextPictureId_++;
    quillow_canvas_picture(id, image.width, image.height, rgba.data());
    // Only a weak reference is kept, so this cache does not keep the picture alive.
    pictures_[picture.get()] = Picture{picture, id};
    return id;
}

void WebPainter::BeginFrame(const Letterbox& box, const Color& bars) {
    box_ = box;
    Push(kBegin);
    PushColor(bars);
    // Whole pixels, rounded the same way as in PushCameraEffects so that both name the same
    // rectangle.
    Push(std::floor(box.offsetX));
    Push(std::floor(box.offsetY));
    Push(std::ceil(box.canvasPixelWidth()));
    Push(std::ceil(box.canvasPixelHeight()));
}

void WebPainter::Backdrop(std::string_view sprite, const Color& fallback) {
    const bool has = !sprite.empty() && art_.Exists(sprite);
    // Fetched before kBackdrop is pushed, because it may write a kName of its own. Id 0 leaves
    // only the fallback colour.
    const int id = has ? SpriteId(sprite) : 0;
    Push(kBackdrop);
    Push(static_cast<float>(id));
    PushColor(fallback);
    Push(box_.offsetX);
    Push(box_.offsetY);
    Push(box_.canvasPixelWidth());
    Push(box_.canvasPixelHeight());
}

// Appends the fields shared by kQuad, kScenery and kRadial after the caller has pushed the
// operation's number. On false the caller must cut the list back to where it began.
bool WebPainter::PushQuad(const PaintQuad& quad) {
    int source = kSolid;
    int id = 0;
    switch (quad.source) {
        case PaintSource::Solid:
            break;
        case PaintSource::Glow:
            source = kGlow;
            break;
        case PaintSource::Picture:
            if (quad.picture == nullptr || *quad.picture == nullptr) {
                return false;
            }
            source = kPicture;
            id = PictureId(*quad.picture);
            break;
        case PaintSource::Sprite:
            if (art_.Exists(quad.sprite)) {
                source = kSprite;
                id = SpriteId(quad.sprite);
            } else {
                // Art that does not exist is drawn as a placeholder or as plain tint, whichever
                // the quad asks for.
                source = quad.missing == MissingArt::Placeholder ? kPlaceholder : kSolid;
            }
            break;
    }
    // The quad's pixels (0..w, 0..h, y down) to the output's: local = corner + px * dx + py * dy.
    const Placement place = Place(quad.world, box_);
    const float w = quad.half.x * 2.0f * place.unitX;
    const float h = quad.half.y * 2.0f * place.unitY;
    // Written as a negation so that NaN sizes are refused too; it also keeps the divisions below
    // away from zero.
    if (!(w >= 0.01f && h >= 0.01f)) {
        return false;
    }
    const Affine2& m = quad.world;
    // The top left corner, as y points up in the object's own axes.
    const Vec2 corner{quad.center.x - quad.half.x, quad.center.y + quad.half.y};
    // The object's units per pixel: 100 units drawn 150 pixels wide step by 0.667.
    const Vec2 dx{quad.half.x * 2.0f / w, 0.0f};
    const Vec2 dy{0.0f, -quad.half.y * 2.0f / h};
    const Vec2 origin = box_.CanvasToOutput(m.Apply(corner));
    const float s = box_.scale;
    Push(static_cast<float>(source));
    Push(static_cast<float>(id));
    Push(quad.blend == PaintBlend::Add ? 1.0f : 0.0f);
    // The matrix goes column by column, then the origin, with the y results negated because output
    // y points down. An unturned object at scale 1.5 with steps of 0.667 gives 1, 0, 0, 1.
    Push(s * (m.a * dx.x + m.c * dx.y));
    Push(-s * (m.b * dx.x + m.d * dx.y));
    Push(s * (m.a * dy.x + m.c * dy.y));
    Push(-s * (m.b * dy.x + m.d * dy.y));
    Push(origin.x);
    Push(origin.y);
    Push(w);
    Push(h);
    Push(quad.u0);
    Push(quad.v0);
    Push(quad.u1);
    Push(quad.v1);
    PushColor(quad.tint);
    Push(quad.pixelWidth);
    Push(quad.pixelHeight);
    return true;
}

void WebPainter::Quad(const PaintQuad& quad) {
    // The name of a sprite goes ahead of the operation that first uses it.
    if (quad.source == PaintSource::Sprite && art_.Exists(quad.sprite)) {
        // Left to PushQuad, the kName would land between kQuad and its fields, and taking back a
        // refused quad would erase the name while spriteIds_ still counted it as sent.
        SpriteId(quad.sprite);
    }
    const size_t at = commands_.size();
    Push(kQuad);
    if (!PushQuad(quad)) {
        // A lone operation number would make the page read whatever follows as its fields.
        commands_.resize(at);
    }
}

// Same fields and same taking back as Quad, under an operation number of its own.
void WebPainter::Scenery(const PaintQuad& quad) {
    if (quad.source == PaintSource::Sprite && art_.Exists(quad.sprite)) {
        SpriteId(quad.sprite);
    }
    const size_t at = commands_.size();
    Push(kScenery);
    if (!PushQuad(quad)) {
        commands_.resize(at);
    }
}

void WebPainter::Radial(const PaintQuad& quad, const std::vector<Vec2>& outline) {
    if (quad.source == PaintSource::Sprite && art_.Exists(quad.sprite)) {
        SpriteId(quad.sprite);
    }
    const size_t at = commands_.size();
    Push(kRadial);
    // Fewer than three points enclose no area, so the whole operation is taken back, quad fields
    // included.
    if (!PushQuad(quad) || outline.size() < 3) {
        commands_.resize(at);
        return;
    }
    Push(static_cast<float>(outline.size()));
    for (const Vec2& uv : outline) {
        // Outline points run from 0 to 1 across the quad with y down: (0.5, 0.5) is its centre and
        // (0, 0) its top left corner.
        const Vec2 local{quad.center.x + (uv.x - 0.5f) * 2.0f * quad.half.x,
                         quad.center.y + (0.5f - uv.y) * 2.0f * quad.half.y};
        const Vec2 p = box_.CanvasToOutput(quad.world.Apply(local));
        Push(p.x);
        Push(p.y);
    }
}

// The block and the piece must both be set; they are read before any test.
void WebPainter::TextPiece(const PaintText& text) {
    const TextBlock& block = *text.block;
    const TextBlock::Piece& piece = *text.piece;
    if (text.opacity <= 0.0f) {
        return;
    }
    Push(kText);
    PushString(piece.text);
    Push(static_cast<float>(block.fontPixels));
    Push(block.bold ? 1.0f : 0.0f);
    // An outline is the glyphs stroked that wide around where the fill goes.
    Push(text.outline ? block.outlinePixels : 0.0f);
    // Only red, green and blue are taken from the ink; its alpha is replaced by the text's
    // opacity.
    const Color ink = text.outline ? kTextOutlineColor : piece.color;
    Push(ink.r);
    Push(ink.g);
    Push(ink.b);
    Push(text.opacity);
    Push(measurer_.Ascent(block.fontPixels, block.bold));
    if (text.onScreen) {
        // No turn or scale, and an origin on whole pixels: 41.6 becomes 42.
        Push(1.0f);
        Push(0.0f);
        Push(0.0f);
        Push(1.0f);
        Push(std::round(text.screenX + piece.x));
        Push(std::round(text.screenY + piece.y));
        return;
    }
    // One output pixel along the text's line and down it, in the label's axes.
    const Affine2& m = text.world;
    const float s = box_.scale;
    // Font pixels are turned into label units here: at unitX 1.5, one pixel is 0.667 units. The
    // same division places the piece within its block below.
    const Vec2 along{1.0f / text.unitX, 0.0f};
    const Vec2 down{0.0f, -1.0f / text.unitY};
    const Vec2 origin = box_.CanvasToOutput(
        m.Apply({text.left + piece.x / text.unitX, text.top - piece.y / text.unitY}));
    Push(s * (m.a * along.x + m.c * along.y));
    Push(-s * (m.b * along.x + m.d * along.y));
    Push(s * (m.a * down.x + m.c * down.y));
    Push(-s * (m.b * down.x + m.d * down.y));
    Push(origin.x);
    Push(origin.y);
}

void WebPainter::EndFrame() {
    Push(kEnd);
    // Pictures whose last owner has let go are dropped from the page as well, so uploads do not
    // pile up.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.source.expired()) {
            quillow_canvas_forget_picture(it->second.id);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

void WebPainter::PushCameraEffects(const Scene& scene, double now) {
    const CameraLook look = LookThroughCamera(scene, now, box_);
    if (!look.any()) {
        return;
    }
    // Asked for before kEffects is pushed, as it may write a kName. It stays 0 without bloom or
    // without the art.
    const int glow = look.bloom && art_.Exists("frenzy_glow") ? SpriteId("frenzy_glow") : 0;
    Push(kEffects);
    Push(std::floor(box_.offsetX));
    Push(std::floor(box_.offsetY));
    Push(std::ceil(box_.canvasPixelWidth()));
    Push(std::ceil(box_.canvasPixelHeight()));
    // The count goes first so the page knows where the offsets end and the bloom values begin.
    Push(static_cast<float>(look.blurOffsets.size()));
    for (const float d : look.blurOffsets) {
        Push(d);
    }
    Push(look.bloom ? 1.0f : 0.0f);
    Push(look.bloomStrength);
    PushColor(look.bloomTint);
    Push(look.glowAlpha);
    Push(static_cast<float>(glow));
}

void WebPainter::Draw(const Scene* scene, double now, ImmediateGui* gui, VideoPlayer* video,
                      int width, int height) {
    // Only the lists start afresh; sprite numbers and uploaded pictures carry over from frame to
    // frame.
    commands_.clear();
    strings_.clear();
    const Letterbox box = Letterbox::Fit(static_cast<float>(width), static_cast<float>(height));
    // Set here as well as in BeginFrame, because a frame with neither video nor scene skips that
    // call and Capture still reads the box.
    box_ = box;
    if (video != nullptr && video->Draw(painter_, box)) {
        // The video covers the whole page.
    } else if (scene != nullptr) {
        painter_.Paint(*scene, now, box);
        PushCameraEffects(*scene, now);
        if (gui != nullptr) {
            // The gui pass comes after the scene and its camera effects, so its drawing is
            // appended behind them in the list.
            gui->RunPass(width, height);
            painter_.PaintGui(*gui);
        }
    } else {
        // With nothing to show, the list is still a complete frame: the bar colour and an empty
        // canvas rectangle.
        Push(kBegin);
        PushColor(painter_.barColor);
        Push(0.0f);
        Push(0.0f);
        Push(0.0f);
        Push(0.0f);
        Push(kEnd);
    }
    Flush(width, height);
}

void WebPainter::Flush(int width, int height) {
    // Counts floats, not operations.
    lastCommandCount_ = commands_.size();
    // The pointers lead into buffers that the next Draw rewrites, so they are good for this frame
    // only.
    quillow_canvas_frame(commands_.data(), static_cast<int>(commands_.size()), strings_.data(),
                         static_cast<int>(strings_.size()), width, height);
}

// Copies the canvas area of the last Draw, without the bars. The picture stays empty when that
// area has no size or the page reports failure, as its width and height are set only after the
// pixels have arrived.
RgbImage WebPainter::Capture() const {
    RgbImage image;
    const int x = static_cast<int>(std::lround(box_.offsetX));
    const int y = static_cast<int>(std::lround(box_.offsetY));
    const int w = static_cast<int>(std::lround(box_.canvasPixelWidth()));
    const int h = static_cast<int>(std::lround(box_.canvasPixelHeight()));
    if (w <= 0 || h <= 0) {
        return image;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    if (quillow_canvas_capture(x, y, w, h, rgba.data()) == 0) {
        return image;
    }
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h * 3);
    // Drops the alpha byte of each pixel, the reverse of the widening in PictureId.
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        image.pixels[i * 3 + 0] = rgba[i * 4 + 0];
        image.pixels[i * 3 + 1] = rgba[i * 4 + 1];
        image.pixels[i * 3 + 2] = rgba[i * 4 + 2];
    }
    return image;
}

}  // namespace quillow
