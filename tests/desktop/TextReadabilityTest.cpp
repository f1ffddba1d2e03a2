#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/DesktopTestSupport.h"
#include "helpers/CanvasBox.h"
#include "helpers/WorldFixture.h"
#include "platform/Comfort.h"
#include "platform/TextLayout.h"
#include "platform/desktop/SpriteCache.h"
#include "platform/desktop/TextCache.h"

namespace quillow {
namespace {

using testing::AssetsDir;

// The least font size, in canvas units, of any text: 13 px on a 360-px phone.
constexpr float kLeastFontSize = 40.0f;
// WCAG AA for normal text.
constexpr double kLeastContrast = 4.5;

struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
};

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The WCAG relative luminance.
double RelativeLuminance(const Rgb& c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Contrast(const Rgb& x, const Rgb& y) {
    const double a = RelativeLuminance(x);
    const double b = RelativeLuminance(y);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::string Show(const Rgb& c) {
    return "(" + std::to_string(std::lround(c.r * 255.0)) + "," +
           std::to_string(std::lround(c.g * 255.0)) + "," +
           std::to_string(std::lround(c.b * 255.0)) + ")";
}

using Box = CanvasBox;

Box Bounds(const GameObject& o) {
    return CanvasBox::Of(o);
}

// The font size as drawn, in canvas units: the label's size through every scale above it.
float DrawnFontSize(const GameObject& o, const Text& text) {
    const Affine2 m = o.LocalToWorld();
    return text.fontSize * std::sqrt(m.c * m.c + m.d * m.d);
}

// What a picture shows under a text: the mean colour of its opaque pixels and how much of the
// text's box they cover.
struct Underneath {
    Rgb color;
    double cover = 0.0;
};

class TextReadabilityTest : public WorldFixture {
  protected:
    void SetUp() override {
        SDL_Init(0);
        sprites_ = std::make_unique<SpriteCache>(nullptr, AssetsDir() / "art");
        texts_ = std::make_unique<TextCache>(
            nullptr, std::vector<std::filesystem::path>{AssetsDir() / "fonts",
                                                        "/usr/share/fonts/truetype/dejavu"});
    }
    void TearDown() override {
        for (auto& [key, surface] : rasters_) {
            SDL_FreeSurface(surface);
        }
        Comfort::Reset();
    }

    // The scene a player meets, a moment after it opened.
    void Open(int world) {
        Load(world);
        for (int i = 0; i < 30; ++i) {
            host.Frame();
        }
    }

    // Every label of the scene, shown or not: the panels wait hidden until they open.
    std::vector<std::pair<GameObject*, Text*>> Labels() {
        std::vector<std::pair<GameObject*, Text*>> found;
        scene().ForEachObject([&found](GameObject& o) {
            if (Text* text = o.GetComponent<Text>()) {
                found.emplace_back(&o, text);
            }
        });
        return found;
    }

    // The raster of `image` at its size in canvas units (one pixel per unit), RGBA.
    SDL_Surface* Raster(const Image& image, int width, int height) {
        const auto key = std::make_tuple(image.sprite, width, height);
        auto it = rasters_.find(key);
        if (it == rasters_.end()) {
            SDL_Surface* raw = sprites_->RasteriseSurface(image.sprite, width, height);
            SDL_Surface* rgba =
                raw != nullptr ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
            SDL_FreeSurface(raw);
            it = rasters_.emplace(key, rgba).first;
        }
        return it->second;
    }

    // What `image` on `holder` shows under `area`, tinted by the image's colour.
    std::optional<Underneath> Under(const GameObject& holder, const Image& image, const Box& area) {
        if (!image.enabled() || image.color.a < 0.95f || image.picture != nullptr) {
            return std::nullopt;
        }
        const Box box = Bounds(holder);
        const float left = std::max(box.left, area.left);
        const float right = std::min(box.right, area.right);
        const float bottom = std::max(box.bottom, area.bottom);
        const float top = std::min(box.top, area.top);
        if (right <= left || top <= bottom) {
            return std::nullopt;
        }
        const Rgb tint{image.color.r, image.color.g, image.color.b};
        const double areaSize = (area.right - area.left) * (area.top - area.bottom);
        if (image.sprite.empty()) {
            return Underneath{tint, (right - left) * (top - bottom) / areaSize};
        }
        const int width = std::max(1, static_cast<int>(std::lround(box.right - box.left)));
        const int height = std::max(1, static_cast<int>(std::lround(box.top - box.bottom)));
        SDL_Surface* raster = Raster(image, width, height);
        if (raster == nullptr) {
            return std::nullopt;
        }
        // The raster may keep the art's shape inside the box; pixels are mapped proportionally.
        const double sx = static_cast<double>(raster->w) / (box.right - box.left);
        const double sy = static_cast<double>(raster->h) / (box.top - box.bottom);
        Rgb sum;
        double opaque = 0.0;
        double seen = 0.0;
        for (float y = bottom + 0.5f; y < top; y += 2.0f) {
            for (float x = left + 0.5f; x < right; x += 2.0f) {
                const int px = std::clamp(static_cast<int>((x - box.left) * sx), 0, raster->w - 1);
                const int py = std::clamp(static_cast<int>((box.top - y) * sy), 0, raster->h - 1);
                const auto* p =
                    static_cast<const uint8_t*>(raster->pixels) + py * raster->pitch + px * 4;
                seen += 1.0;
                if (p[3] >= 240) {
                    sum.r += p[0] / 255.0;
                    sum.g += p[1] / 255.0;
                    sum.b += p[2] / 255.0;
                    opaque += 1.0;
                }
            }
        }
        if (opaque == 0.0) {
            return std::nullopt;
        }
        const double covered = (right - left) * (top - bottom) / areaSize;
        return Underneath{
            {sum.r / opaque * tint.r, sum.g / opaque * tint.g, sum.b / opaque * tint.b},
            covered * opaque / seen};
    }

    // Where the glyphs of `block` land on the canvas, laid out at one pixel per unit.
    static Box InkBounds(const GameObject& label, const TextBlock& block, TextMeasurer& measurer) {
        const Affine2 m = label.LocalToWorld();
        const float left = label.size.x > 0.0f ? -label.size.x * 0.5f : 0.0f;
        float from = 1e9f;
        float to = -1e9f;
        for (const TextBlock::Piece& piece : block.pieces) {
            from = std::min(from, left + piece.x);
            to = std::max(
                to, left + piece.x + measurer.Width(piece.text, block.fontPixels, block.bold));
        }
        const Vec2 a = m.Apply({from, block.height * 0.5f});
        const Vec2 b = m.Apply({to, -block.height * 0.5f});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    // The colour the glyphs in `area` sit on: the nearest picture behind them in drawing order
    // (their own object's, earlier siblings' and their children's, then each parent's) that
    // covers most of them.
    std::optional<Rgb> Background(const GameObject& label, const Box& area) {
        auto covering = [&](const GameObject& o) -> std::optional<Rgb> {
            if (const Image* image = o.GetComponent<Image>()) {
                if (auto under = Under(o, *image, area); under && under->cover >= 0.6) {
                    return under->color;
                }
            }
            return std::nullopt;
        };
        // The latest drawn covering picture in a sibling's tree.
        std::function<std::optional<Rgb>(const GameObject&)> inTree =
            [&](const GameObject& o) -> std::optional<Rgb> {
            if (!o.activeSelf()) {
                return std::nullopt;
            }
            const auto& children = o.children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if (auto found = inTree(**it)) {
                    return found;
                }
            }
            return covering(o);
        };
        if (auto own = covering(label)) {
            return own;
        }
        for (const GameObject* node = &label; node->parent() != nullptr; node = node->parent()) {
            const GameObject* parent = node->parent();
            const auto& siblings = parent->children();
            auto self = std::find_if(siblings.begin(), siblings.end(),
                                     [node](const auto& s) { return s.get() == node; });
            for (auto it = std::make_reverse_iterator(self); it != siblings.rend(); ++it) {
                if (auto found = inTree(**it)) {
                    return found;
                }
            }
            if (auto found = covering(*parent)) {
                return found;
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<TextCache> texts_;
    std::map<std::tuple<std::string, int, int>, SDL_Surface*> rasters_;
};

TEST_F(TextReadabilityTest, EveryTextIsLargeEnoughAndStandsOutFromWhatItSitsOnInEveryWorld) {
    for (int world = 0; world < kWorldCount; ++world) {
        Open(world);
        const auto labels = Labels();
        EXPECT_GT(labels.size(), 100u) << "the scene's texts were found in world " << world;
        for (const auto& [object, text] : labels) {
            const std::string where = object->Path() + " in world " + std::to_string(world);
            EXPECT_GE(DrawnFontSize(*object, *text), kLeastFontSize)
                << where << " (\"" << text->text << "\") is drawn at "
                << DrawnFontSize(*object, *text) << " units";
            // As the painter lays it out: light pieces get a dark outline, which is what they
            // stand out from. An empty label is tried with a digit, as amounts fill most of them.
            const int pixels = std::max(1, static_cast<int>(std::lround(text->fontSize)));
            const int wrap = object->size.x > 0.0f ? static_cast<int>(object->size.x) : 0;
            const TextBlock block =
                LayOutText(text->text.empty() ? "0" : text->text, text->color, text->richText,
                           text->bold, text->alignment, pixels, wrap, *texts_);
            ASSERT_FALSE(block.pieces.empty()) << where;
            const Box glyphs = InkBounds(*object, block, *texts_);
            for (const TextBlock::Piece& piece : block.pieces) {
                const Rgb ink{piece.color.r, piece.color.g, piece.color.b};
                std::optional<Rgb> back;
                if (piece.outlined) {
                    back = Rgb{kTextOutlineColor.r, kTextOutlineColor.g, kTextOutlineColor.b};
                } else {
                    back = Background(*object, glyphs);
                }
                if (!back) {
                    ADD_FAILURE() << where << ": dark text " << Show(ink)
                                  << " with no opaque picture behind it";
                    continue;
                }
                EXPECT_GE(Contrast(ink, *back), kLeastContrast)
                    << where << " (\"" << text->text << "\"): " << Show(ink) << " on "
                    << Show(*back);
            }
        }
    }
}

// The widest line of `block`, in pixels.
float Widest(const TextBlock& block, TextMeasurer& measurer) {
    std::map<float, std::pair<float, float>> lines;
    for (const TextBlock::Piece& piece : block.pieces) {
        const float right = piece.x + measurer.Width(piece.text, block.fontPixels, block.bold);
        auto [it, fresh] = lines.try_emplace(piece.y, piece.x, right);
        if (!fresh) {
            it->second = {std::min(it->second.first, piece.x), std::max(it->second.second, right)};
        }
    }
    float widest = 0.0f;
    for (const auto& [y, span] : lines) {
        widest = std::max(widest, span.second - span.first);
    }
    return widest;
}

TEST_F(TextReadabilityTest, LargeTextsGrowAndNoTextRunsOutOfItsBoxAtEitherSize) {
    ASSERT_TRUE(texts_->HasFont());
    for (int world = 0; world < kWorldCount; ++world) {
        Open(world);
        size_t boxed = 0;
        size_t grown = 0;
        for (const auto& [object, text] : Labels()) {
            // A label without a box of its own is held by its parent's.
            const GameObject* holder = object->size.x > 0.0f ? object : object->parent();
            if (text->text.empty() || holder == nullptr || holder->size.x <= 0.0f) {
                continue;
            }
            ++boxed;
            const std::string where =
                object->Path() + " (\"" + text->text + "\") in world " + std::to_string(world);
            const float width = holder->size.x;
            const int wrap = object->size.x > 0.0f ? static_cast<int>(width) : 0;
            const int normal = std::max(1, static_cast<int>(std::lround(text->fontSize)));
            const int large = ScaledFontPixels(*text, normal, Comfort::kLargeTextScale,
                                               object->size.x, object->size.y, *texts_);
            for (const int pixels : {normal, large}) {
                const TextBlock block =
                    LayOutText(text->text, text->color, text->richText, text->bold, text->alignment,
                               pixels, wrap, *texts_);
                EXPECT_LE(Widest(block, *texts_), width + 0.5f)
                    << where << " at " << pixels << " px in a box " << width << " wide";
                // A single line may fill a tight box; a wrapped text stays inside its box.
                if (object->size.y > 0.0f && block.pieces.back().y > 0.0f) {
                    EXPECT_LE(block.height, object->size.y * 1.1f)
                        << where << " wraps at " << pixels << " px to " << block.height
                        << " high in a box " << object->size.y << " high";
                }
            }
            grown += large > normal ? 1 : 0;
        }
        EXPECT_GT(boxed, 100u) << "world " << world;
        // Most texts have room to grow; the rest keep the largest size that fits.
        EXPECT_GE(grown * 4, boxed * 3)
            << grown << " of " << boxed << " texts grew in world " << world;
    }
}

}  // namespace
}  // namespace quillow
