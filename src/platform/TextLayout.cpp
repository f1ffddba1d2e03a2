/*
 * Lays out label text as positioned pieces of one colour, and keeps the results per label so that
 * steady text is not measured again each frame. LayOutText cuts the coloured runs into words,
 * fills lines with them, then joins and aligns each line; font sizes come from the TextMeasurer.
 * TextLayoutCache calls it only when something that shapes the layout has changed, and its
 * EndFrame both counts frames and drops idle entries. ScaledFontPixels runs the same layout at
 * several trial sizes to find an enlarged one that still fits.
 */
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace quillow {

namespace {

// Idle time is tested only on every 30th frame, so an entry goes 121 to 150 frames after its last
// use.
constexpr int64_t kLayoutEvictFrames = 120;

float Luminance(const Color& c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// The smallest unit that wrapping can move. A newline atom has empty text and only ends the line.
struct Atom {
    std::string text;
    Color color;
    bool newline = false;
};

std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

}  // namespace

TextBlock LayOutText(const std::string& text, const Color& color, bool richText, bool bold,
                     TextAlign alignment, int fontPixels, int boxWidth, TextMeasurer& measurer) {
    TextBlock layout;
    layout.fontPixels = fontPixels;
    layout.bold = bold;
    const std::vector<TextRun> runs =
        richText ? ParseRichText(text, color) : std::vector<TextRun>{{text, color}};
    // Words keep their trailing spaces, so measuring and joining them is exact.
    std::vector<Atom> atoms;
    // A word ends where a non-space follows a space, so "a  b" gives "a  " and "b". It also ends
    // with its run, so a colour change inside a word is a place where the line may wrap.
    for (const auto& run : runs) {
        std::string word;
        for (char ch : run.text) {
            if (ch == '\n') {
                if (!word.empty()) {
                    atoms.push_back({word, run.color});
                    word.clear();
                }
                atoms.push_back({"", run.color, true});
            } else {
                if (ch != ' ' && !word.empty() && word.back() == ' ') {
                    atoms.push_back({word, run.color});
                    word.clear();
                }
                word.push_back(ch);
            }
        }
        if (!word.empty()) {
            atoms.push_back({word, run.color});
        }
    }
    auto measure = [&](const std::string& s) {
        return s.empty() ? 0.0f : measurer.Width(s, fontPixels, bold);
    };
    // The lines point into atoms, which must not grow from here on.
    std::vector<std::vector<const Atom*>> lines(1);
    float x = 0.0f;
    for (const Atom& a : atoms) {
        if (a.newline) {
            lines.emplace_back();
            x = 0.0f;
            continue;
        }
        const float w = measure(a.text);
        // Trailing spaces may hang over the edge: at x 60 in a box of 100, a word 45 wide with its
        // space and 40 without still fits. The first word of a line is placed whatever its width,
        // so a word too long for the box overflows instead of leaving an empty line.
        if (boxWidth > 0 && !lines.back().empty() && x + measure(Trimmed(a.text)) > boxWidth) {
            lines.emplace_back();
            x = 0.0f;
        }
        lines.back().push_back(&a);
        x += w;
    }
    const int outline = std::max(1, static_cast<int>(std::lround(fontPixels / 12.0f)));
    const float lineSkip = measurer.LineSkip(fontPixels, bold);
    for (size_t li = 0; li < lines.size(); ++li) {
        struct Merged {
            std::string text;
            Color color;
        };
        std::vector<Merged> merged;
        for (const Atom* a : lines[li]) {
            if (!merged.empty() && merged.back().color == a->color) {
                merged.back().text += a->text;
            } else {
                merged.push_back({a->text, a->color});
            }
        }
        // Spaces at the line's end would otherwise count in its width and shift centred and
        // right-aligned text to the left.
        if (!merged.empty()) {
            merged.back().text = Trimmed(merged.back().text);
        }
        float lineWidth = 0.0f;
        std::vector<float> widths;
        for (const auto& m : merged) {
            widths.push_back(measure(m.text));
            lineWidth += widths.back();
        }
        float startX = 0.0f;
        const float boxW = static_cast<float>(boxWidth);
        switch (alignment) {
            case TextAlign::Left:
                startX = 0.0f;
                break;
            case TextAlign::Center:
                // A line of 120 in a box of 200 starts at 40 centred and at 80 right-aligned;
                // without a box it starts at -60 or -120 from the anchor.
                startX = boxWidth > 0 ? (boxW - lineWidth) * 0.5f : -lineWidth * 0.5f;
                break;
            case TextAlign::Right:
                startX = boxWidth > 0 ? boxW - lineWidth : -lineWidth;
                break;
        }
        float px = startX;
        for (size_t i = 0; i < merged.size(); ++i) {
            // A blank line makes no piece but still takes up height, since y comes from the line
            // index.
            if (!merged[i].text.empty()) {
                TextBlock::Piece piece;
                piece.text = merged[i].text;
                piece.color = merged[i].color;
                piece.outlined = Luminance(merged[i].color) > 0.55f;
                piece.x = px;
                piece.y = static_cast<float>(li) * lineSkip;
                layout.pieces.push_back(std::move(piece));
            }
            px += widths[i];
        }
    }
    layout.outlinePixels = static_cast<float>(outline);
    // There is at least one line, so the unsigned subtraction cannot wrap round.
    layout.height =
        static_cast<float>(lines.size() - 1) * lineSkip + measurer.LineHeight(fontPixels, bold);
    return layout;
}

// The result points into the cache: it holds until EndFrame evicts the entry, and a later call for
// the same label may rebuild it in place.
const TextBlock* TextLayoutCache::Layout(const Text& label, int fontPixels, float boxWidth) {
    if (!measurer_.HasFont() || fontPixels < 2 || label.text.empty()) {
        return nullptr;
    }
    const int box = std::max(0, static_cast<int>(std::lround(boxWidth)));
    // The label's opacity is applied when drawing, so a fading label keeps its layout.
    Color opaque = label.color;
    opaque.a = 1.0f;
    Entry& entry = entries_[&label];
    // Zero marks an entry just created by the lookup. Entries are keyed by address, so comparing
    // the contents also catches a new label at an old one's address.
    if (entry.lastUsed == 0 || entry.text != label.text || !(entry.color == opaque) ||
        entry.fontPixels != fontPixels || entry.boxWidth != box ||
        entry.alignment != label.alignment || entry.richText != label.richText ||
        entry.bold != label.bold) {
        entry.text = label.text;
        entry.color = opaque;
        entry.fontPixels = fontPixels;
        entry.boxWidth = box;
        entry.alignment = label.alignment;
        entry.richText = label.richText;
        entry.bold = label.bold;
        entry.block = LayOutText(entry.text, opaque, entry.richText, entry.bold, entry.alignment,
                                 fontPixels, box, measurer_);
        ++builds_;
    }
    // The added 1 keeps this above zero even in frame 0.
    entry.lastUsed = frame_ + 1;
    return &entry.block;
}

void TextLayoutCache::EndFrame() {
    ++frame_;
    if (frame_ % 30 != 0) {
        return;
    }
    std::erase_if(entries_,
                  [&](const auto& kv) { return frame_ - kv.second.lastUsed > kLayoutEvictFrames; });
}

bool FitsWidth(const TextBlock& block, float boxWidth, TextMeasurer& measurer) {
    if (boxWidth <= 0.0f) {
        return true;
    }
    for (const auto& piece : block.pieces) {
        const float right = piece.x + measurer.Width(piece.text, block.fontPixels, block.bold);
        // Centred or right-aligned text that is too wide sticks out on the left, so both edges are
        // tested, with a little slack for float rounding.
        if (piece.x < -0.01f || right > boxWidth + 0.01f) {
            return false;
        }
    }
    return true;
}

int ScaledFontPixels(const Text& label, int pixels, float scale, float boxWidth, float boxHeight,
                     TextMeasurer& measurer) {
    const int largest = static_cast<int>(std::lround(static_cast<float>(pixels) * scale));
    if (largest <= pixels || label.text.empty() || !measurer.HasFont()) {
        return pixels;
    }
    const int wrap = boxWidth > 0.0f ? static_cast<int>(boxWidth) : 0;
    const TextBlock normal = LayOutText(label.text, label.color, label.richText, label.bold,
                                        label.alignment, pixels, wrap, measurer);
    // Counts rows by distinct y, so pieces of several colours on one row count once and blank
    // lines not at all.
    auto lines = [](const TextBlock& block) {
        std::vector<float> tops;
        for (const auto& piece : block.pieces) {
            if (std::find(tops.begin(), tops.end(), piece.y) == tops.end()) {
                tops.push_back(piece.y);
            }
        }
        return tops.size();
    };
    const size_t normalLines = lines(normal);
    // A few steps are enough to find a size that fits without laying the text out pixel by pixel.
    const int step = std::max(1, (largest - pixels + 3) / 4);
    for (int size = largest; size > pixels; size -= step) {
        const TextBlock block = LayOutText(label.text, label.color, label.richText, label.bold,
                                           label.alignment, size, wrap, measurer);
        // A single line may outgrow a tight box as it did before; wrapped lines stay inside.
        const bool rowsFit = (normalLines == 1 && lines(block) == 1) ||
                             block.height <= std::max(boxHeight, normal.height) + 0.5f;
        if (rowsFit && FitsWidth(block, boxWidth, measurer)) {
            return size;
        }
    }
    // The normal size is the fallback even when the text does not fit at that size either.
    return pixels;
}

}  // namespace quillow
