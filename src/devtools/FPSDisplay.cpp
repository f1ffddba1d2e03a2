/*
 * Keeps a running average of the frame time and shows it on screen as milliseconds and a rate.
 * Update feeds the average in `deltaTime`. While the component is enabled, the subscription made
 * in OnEnable builds a fresh label through LabelFor, whose text comes from LabelText. FormatFixed
 * formats both numbers on their decimal digits, held as text, so that its two rounding steps stay
 * separate.
 */
#include "devtools/FPSDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Engine.h"
#include "platform/GameTime.h"

namespace quillow {

namespace {

constexpr int kSignificantDigits = 7;
constexpr int kTop = 150;

}  // namespace

std::string FormatFixed(float value, int decimals) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0.0f ? "∞" : "-∞";
    }
    decimals = std::max(decimals, 0);
    // "d.dddddde+XX": the seven significant digits and the power of ten of the first.
    char scientific[32];
    // The first rounding happens here: 16.65f, stored as slightly less than 16.65, prints as
    // "1.665000e+01", which leaves the digits "1665000" and the exponent 1.
    std::snprintf(scientific, sizeof scientific, "%.*e", kSignificantDigits - 1,
                  static_cast<double>(std::fabs(value)));
    std::string digits;
    const char* p = scientific;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits += *p;
        }
    }
    const int exponent = std::atoi(p + 1);
    // Lay the digits out so that the decimal point falls after `whole` of them.
    int whole = exponent + 1;
    // A value below 1 needs zeros in front so that one digit stands before the point: 0.05 has
    // exponent -2, so two zeros go in and "005000000" is read as 0.05000000.
    if (whole <= 0) {
        digits.insert(0, static_cast<size_t>(1 - whole), '0');
        whole = 1;
    }
    const size_t keep = static_cast<size_t>(whole + decimals);
    if (digits.size() > keep) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        // Carries the round-up leftwards through nines. 9.96 with one decimal keeps "99", which
        // turns into "00" and gains a leading 1; `whole` grows to 2 and the result is "10.0".
        for (size_t i = keep; up && i-- > 0;) {
            if (digits[i] == '9') {
                digits[i] = '0';
                if (i == 0) {
                    digits.insert(0, 1, '1');
                    ++whole;
                }
            } else {
                ++digits[i];
                break;
            }
        }
    } else {
        digits.append(keep - digits.size(), '0');
    }
    std::string integer = digits.substr(0, static_cast<size_t>(whole));
    const size_t first = integer.find_first_not_of('0');
    integer = first == std::string::npos ? "0" : integer.substr(first);
    std::string text = integer;
    if (decimals > 0) {
        text += '.';
        text += digits.substr(static_cast<size_t>(whole));
    }
    // A value that rounds to zero shows no sign.
    if (value < 0.0f && digits.find_first_not_of('0') != std::string::npos) {
        text.insert(0, 1, '-');
    }
    return text;
}

void FPSDisplay::Update() {
    // Moves a tenth of the way to the newest frame time. Starting from zero, a first frame of 0.02
    // s gives only 0.002, so the reading climbs over the first frames.
    deltaTime += (Time().unscaledDeltaTime - deltaTime) * kSmoothing;
}

void FPSDisplay::OnEnable() {
    // The callback holds a bare `this`, so the subscription must end, through OnDisable, before
    // the component goes.
    engine().gui().Subscribe(this, [this](ImmediateGui& gui) {
        gui.Label(LabelFor(gui.screenWidth(), gui.screenHeight()));
    });
}

void FPSDisplay::OnDisable() {
    engine().gui().Unsubscribe(this);
}

std::string FPSDisplay::LabelText() const {
    const float milliseconds = deltaTime * 1000.0f;
    // Before the first frame the rate is unbounded, as a division by zero would give.
    const float rate = deltaTime > 0.0f ? 1.0f / deltaTime : std::numeric_limits<float>::infinity();
    return FormatFixed(milliseconds, 1) + " ms (" + FormatFixed(rate, 0) + " fps)";
}

GuiLabel FPSDisplay::LabelFor(int screenWidth, int screenHeight) const {
    GuiLabel label;
    // Multiplying before dividing matters, as 2 / 100 in integers is zero. A height of 1920 gives
    // a 38 pixel rectangle and a font size of 76.
    label.rect = {0, kTop, screenWidth, screenHeight * 2 / 100};
    label.fontSize = screenHeight * 2 / 50;
    label.anchor = GuiAnchor::UpperRight;
    label.color = Color{1.0f, 0.0f, 0.0f, 1.0f};
    label.text = LabelText();
    return label;
}

}  // namespace quillow
