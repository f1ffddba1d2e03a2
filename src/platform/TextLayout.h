#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Ui.h"

namespace quillow {

// How a back end's fonts measure text, in pixels at a whole font size (DejaVu Sans, bold or
// regular): the one thing the shared layout asks of a back end.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // False when the back end has no font: texts are then not drawn.
    virtual bool HasFont() = 0;
    // The advance width of a run of UTF-8 text.
    virtual float Width(std::string_view text, int pixels, bool bold) = 0;
    // The distance from one line's top to the next one's.
    virtual float LineSkip(int pixels, bool bold) = 0;
    // The height of one line of glyphs (ascent plus descent).
    virtual float LineHeight(int pixels, bool bold) = 0;
};

// Something a back end keeps with a laid-out piece (its rendered texture), so a steady label is
// not rendered again each frame.
class TextInk {
  public:
    virtual ~TextInk() = default;
};

// A label laid out at one font size in pixels: pieces of one colour each, placed relative to the
// top-left of the text block (x from the left edge of the label's box, or from its anchor when
// the box has no width).
struct TextBlock {
    struct Piece {
        std::string text;
        // Its opacity comes from rich-text tags; the label's own is applied on drawing.
        Color color;
        float x = 0.0f;
        float y = 0.0f;
        // Light text gets a dark outline so that it reads on the bright art.
        bool outlined = false;
        // The back end's renderings of the fill and the outline, made when first drawn.
        mutable std::shared_ptr<TextInk> fillInk;
        mutable std::shared_ptr<TextInk> outlineInk;
    };
    std::vector<Piece> pieces;
    float height = 0.0f;
    int fontPixels = 0;
    bool bold = true;
    float outlinePixels = 0.0f;
};

// The colour of every outline.
inline constexpr Color kTextOutlineColor = Color::Rgba(0x3C, 0x28, 0x19);

// Lays out `text` (rich text when `richText`) in `color` at `fontPixels`: words wrap at
// `boxWidth` pixels when it is above 0, a newline starts a line, each line is aligned in the box
// (or about the anchor without one), and neighbouring words of one colour join into one piece.
TextBlock LayOutText(const std::string& text, const Color& color, bool richText, bool bold,
                     TextAlign alignment, int fontPixels, int boxWidth, TextMeasurer& measurer);

// Whether every line of `block` stays within a box `boxWidth` pixels wide (any block does without
// a box).
bool FitsWidth(const TextBlock& block, float boxWidth, TextMeasurer& measurer);

// The font size in pixels `label` is drawn at when the player asked for texts `scale` times
// their size: `pixels` times `scale`, stepped back toward `pixels` while the larger text would
// be wider than the label's box or, wrapped, taller than the box and the text at `pixels`.
int ScaledFontPixels(const Text& label, int pixels, float scale, float boxWidth, float boxHeight,
                     TextMeasurer& measurer);

// Keeps each label's layout until its text, colour (its opacity aside), size, box, alignment or
// weight changes, and forgets layouts that have not been asked for in a while.
class TextLayoutCache {
  public:
    explicit TextLayoutCache(TextMeasurer& measurer) : measurer_(measurer) {}

    // The layout of `label` at `fontPixels`, wrapping at `boxWidth` pixels when that is above 0;
    // null when there is nothing to draw (no font, no text, below two pixels).
    const TextBlock* Layout(const Text& label, int fontPixels, float boxWidth);
    // Call once a frame.
    void EndFrame();

    TextMeasurer& measurer() { return measurer_; }
    int64_t builds() const { return builds_; }

  private:
    struct Entry {
        std::string text;
        Color color;
        int fontPixels = 0;
        int boxWidth = 0;
        TextAlign alignment = TextAlign::Center;
        bool richText = true;
        bool bold = true;
        int64_t lastUsed = 0;
        TextBlock block;
    };
    TextMeasurer& measurer_;
    std::unordered_map<const Text*, Entry> entries_;
    int64_t frame_ = 0;
    int64_t builds_ = 0;
};

}  // namespace quillow
