/*
 * Turns rich text into coloured runs and gives the interface components their pointer and playback
 * behaviour. Pointer events on a Button set its pressed state or lead to Click, which runs the
 * listeners. Animator and ParticleSystem only record what plays and since when, in unscaled time,
 * and leave the drawing to others.
 */
#include "platform/Ui.h"

#include <cstdlib>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace quillow {

namespace {
// Takes "#rrggbb" or "#rrggbbaa" and writes `out` only on success; "#ff8000" gives 255, 128, 0 and
// full opacity.
bool ParseHexColor(const std::string& hex, Color& out) {
    if (hex.size() != 7 && hex.size() != 9) {
        return false;
    }
    if (hex[0] != '#') {
        return false;
    }
    // Checked up front because strtol would quietly stop at a bad digit.
    for (size_t i = 1; i < hex.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(hex[i]))) {
            return false;
        }
    }
    auto byte = [&](size_t at) { return std::strtol(hex.substr(at, 2).c_str(), nullptr, 16); };
    out = Color::Rgba(static_cast<int>(byte(1)), static_cast<int>(byte(3)),
                      static_cast<int>(byte(5)), hex.size() == 9 ? static_cast<int>(byte(7)) : 255);
    return true;
}
}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, const Color& base) {
    std::vector<TextRun> runs;
    // The base colour at the bottom is never popped, so back() is valid throughout.
    std::vector<Color> stack{base};
    std::string current;
    auto flush = [&] {
        if (!current.empty()) {
            runs.push_back({current, stack.back()});
            current.clear();
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                Color c;
                if (tag.rfind("color=", 0) == 0 && ParseHexColor(tag.substr(6), c)) {
                    // Text gathered so far belongs to the colour before the tag, so it is flushed
                    // before the stack changes.
                    flush();
                    // Scaled by the label's opacity, not by that of an enclosing tag.
                    c.a *= base.a;
                    stack.push_back(c);
                    i = close + 1;
                    continue;
                }
                // A closing tag with no open colour falls through and stays as text.
                if (tag == "/color" && stack.size() > 1) {
                    flush();
                    stack.pop_back();
                    i = close + 1;
                    continue;
                }
                // No flush here: "a<b>c</b>" remains one run, "ac".
                if (tag == "b" || tag == "/b") {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one character is taken, so a tag right after a stray "<" is still found: "<<b>"
        // leaves "<".
        current.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

std::string StripRichText(const std::string& text) {
    std::string out;
    for (const auto& run : ParseRichText(text, Color{})) {
        out += run.text;
    }
    return out;
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

void Button::OnPointerDown(PointerEventData&) {
    if (interactable) {
        pressed = true;
    }
}

void Button::OnPointerUp(PointerEventData&) {
    // Cleared even when not interactable, so a button disabled while held does not stay pressed.
    pressed = false;
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) {
        return;
    }
    // Copy: a binding may change the list (rebinding a control is common).
    auto calls = onClick;
    for (auto& call : calls) {
        if (call) {
            call();
        }
    }
}

bool Text::TakesPointerAt(Vec2 world) const {
    return raycastTarget && gameObject != nullptr && PointInRect(*gameObject, world);
}

bool Image::TakesPointerAt(Vec2 world) const {
    return raycastTarget && gameObject != nullptr && PointInRect(*gameObject, world);
}

void Animator::Play(const std::string& state) {
    currentState = state;
    // Counts replays of the same state too, which the name alone would not show.
    ++playCount;
    if (gameObject != nullptr && gameObject->scene() != nullptr) {
        stateStartTime = engine().time().unscaledTime;
    }
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    // A parameter that was never set reads as 0.
    return it == floats.end() ? 0.0f : it->second;
}

void ParticleSystem::Awake() {
    if (playOnAwake) {
        Play();
    }
}

void ParticleSystem::Play() {
    isPlaying = true;
    ++playCount;
    if (gameObject != nullptr && gameObject->scene() != nullptr) {
        playStartTime = engine().time().unscaledTime;
    }
}

void ParticleSystem::Stop() {
    // The start time and play count keep the values of the last Play.
    isPlaying = false;
}

}  // namespace quillow
