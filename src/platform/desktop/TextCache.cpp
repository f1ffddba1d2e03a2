#include "platform/desktop/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace quillow {

namespace {

constexpr int64_t kLayoutEvictFrames = 120;
constexpr int64_t kTextureEvictFrames = 300;

float Luminance(const Color& c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

struct Atom {
    std::string text;
    Color color;
    bool newline = false;
};

}  // namespace

const Color TextCache::kOutlineColor = Color::Rgba(0x3C, 0x28, 0x19);

TextTexture::~TextTexture() {
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
}

TextCache::TextCache(SDL_Renderer* renderer, std::vector<std::filesystem::path> fontDirs)
    : renderer_(renderer) {
    // SDL_ttf counts its starts, so every cache starts and quits it once.
    if (TTF_Init() != 0) {
        spdlog::warn("cannot start SDL_ttf ({}); texts are not drawn", TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    for (const auto& dir : fontDirs) {
        std::error_code ec;
        if (boldPath_.empty() && std::filesystem::exists(dir / "DejaVuSans-Bold.ttf", ec)) {
            boldPath_ = (dir / "DejaVuSans-Bold.ttf").string();
        }
        if (regularPath_.empty() && std::filesystem::exists(dir / "DejaVuSans.ttf", ec)) {
            regularPath_ = (dir / "DejaVuSans.ttf").string();
        }
    }
    if (!hasFont()) {
        std::string places;
        for (const auto& dir : fontDirs) {
            places += " " + dir.string();
        }
        spdlog::warn(
            "no DejaVu Sans font found (looked in{}); texts are not drawn. Install "
            "fonts-dejavu-core.",
            places);
    }
}

TextCache::~TextCache() {
    layouts_.clear();
    textures_.clear();
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
    if (ttfStarted_) {
        TTF_Quit();
    }
}

TTF_Font* TextCache::Font(int pixels, bool bold, int outline) {
    const FontKey key{pixels, bold, outline};
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        return it->second;
    }
    const std::string& path =
        (bold && !boldPath_.empty()) || regularPath_.empty() ? boldPath_ : regularPath_;
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixels);
    if (font == nullptr && !path.empty() && !warned_) {
        warned_ = true;
        spdlog::warn("cannot open the font {} ({}); texts are not drawn", path, TTF_GetError());
    }
    if (font != nullptr) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (outline > 0) {
            TTF_SetFontOutline(font, outline);
        }
    }
    fonts_.emplace(key, font);
    return font;
}

std::shared_ptr<TextTexture> TextCache::Render(const std::string& text, int pixels, bool bold,
                                               int outline) {
    std::string key =
        std::to_string(pixels) + (bold ? "b" : "r") + std::to_string(outline) + "|" + text;
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    TTF_Font* font = Font(pixels, bold, outline);
    if (font == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    ++renders_;
    if (surface == nullptr) {
        return nullptr;
    }
    auto texture = std::make_shared<TextTexture>();
    texture->texture = SDL_CreateTextureFromSurface(renderer_, surface);
    texture->width = surface->w;
    texture->height = surface->h;
    SDL_FreeSurface(surface);
    if (texture->texture == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture->texture, SDL_ScaleModeLinear);
    textures_.emplace(std::move(key), CachedTexture{texture, frame_});
    return texture;
}

const TextLayout* TextCache::Layout(const Text& label, int fontPixels, float boxWidth) {
    if (!hasFont() || fontPixels < 2 || label.text.empty()) {
        return nullptr;
    }
    const int box = std::max(0, static_cast<int>(std::lround(boxWidth)));
    CachedLayout& entry = layouts_[&label];
    if (entry.lastUsed == 0 || entry.text != label.text || !(entry.color == label.color) ||
        entry.fontPixels != fontPixels || entry.boxWidth != box ||
        entry.alignment != label.alignment || entry.richText != label.richText ||
        entry.bold != label.bold) {
        entry.text = label.text;
        entry.color = label.color;
        entry.fontPixels = fontPixels;
        entry.boxWidth = box;
        entry.alignment = label.alignment;
        entry.richText = label.richText;
        entry.bold = label.bold;
        Build(entry);
    }
    entry.lastUsed = frame_ + 1;
    return &entry.layout;
}

void TextCache::Build(CachedLayout& entry) {
    TextLayout& layout = entry.layout;
    layout = TextLayout{};
    layout.fontPixels = entry.fontPixels;
    TTF_Font* font = Font(entry.fontPixels, entry.bold, 0);
    if (font == nullptr) {
        return;
    }
    std::vector<TextRun> runs = entry.richText ? ParseRichText(entry.text, entry.color)
                                               : std::vector<TextRun>{{entry.text, entry.color}};
    // Words keep their trailing spaces, so measuring and joining them is exact.
    std::vector<Atom> atoms;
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
        int w = 0, h = 0;
        if (!s.empty()) {
            TTF_SizeUTF8(font, s.c_str(), &w, &h);
        }
        return static_cast<float>(w);
    };
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == ' ') {
            s.pop_back();
        }
        return s;
    };
    // Break into lines of atoms.
    std::vector<std::vector<const Atom*>> lines(1);
    float x = 0.0f;
    for (const Atom& a : atoms) {
        if (a.newline) {
            lines.emplace_back();
            x = 0.0f;
            continue;
        }
        const float w = measure(a.text);
        if (entry.boxWidth > 0 && !lines.back().empty() &&
            x + measure(trimmed(a.text)) > entry.boxWidth) {
            lines.emplace_back();
            x = 0.0f;
        }
        lines.back().push_back(&a);
        x += w;
    }
    const int outline = std::max(1, static_cast<int>(std::lround(entry.fontPixels / 12.0f)));
    const float lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    for (size_t li = 0; li < lines.size(); ++li) {
        // Merge neighbours of one colour into one piece.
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
        if (!merged.empty()) {
            merged.back().text = trimmed(merged.back().text);
        }
        float lineWidth = 0.0f;
        std::vector<float> widths;
        for (const auto& m : merged) {
            widths.push_back(measure(m.text));
            lineWidth += widths.back();
        }
        float startX = 0.0f;
        const float boxW = static_cast<float>(entry.boxWidth);
        switch (entry.alignment) {
            case TextAlign::Left:
                startX = 0.0f;
                break;
            case TextAlign::Center:
                startX = entry.boxWidth > 0 ? (boxW - lineWidth) * 0.5f : -lineWidth * 0.5f;
                break;
            case TextAlign::Right:
                startX = entry.boxWidth > 0 ? boxW - lineWidth : -lineWidth;
                break;
        }
        float px = startX;
        for (size_t i = 0; i < merged.size(); ++i) {
            if (!merged[i].text.empty()) {
                TextLayout::Piece piece;
                piece.fill = Render(merged[i].text, entry.fontPixels, entry.bold, 0);
                if (Luminance(merged[i].color) > 0.55f) {
                    piece.outline = Render(merged[i].text, entry.fontPixels, entry.bold, outline);
                }
                piece.x = px;
                piece.y = static_cast<float>(li) * lineSkip;
                piece.color = merged[i].color;
                if (piece.fill) {
                    layout.pieces.push_back(std::move(piece));
                }
            }
            px += widths[i];
        }
    }
    layout.outlinePixels = static_cast<float>(outline);
    layout.height =
        static_cast<float>(lines.size() - 1) * lineSkip + static_cast<float>(TTF_FontHeight(font));
}

void TextCache::EndFrame() {
    ++frame_;
    if (frame_ % 30 != 0) {
        return;
    }
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (frame_ - it->second.lastUsed > kLayoutEvictFrames) {
            it = layouts_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture still held by a live layout stays, whatever its age.
        if (frame_ - it->second.lastUsed > kTextureEvictFrames &&
            it->second.texture.use_count() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quillow
