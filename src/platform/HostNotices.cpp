/*
 * Keeps a small list of messages keyed by id and turns those still current into labels for the
 * immediate-mode interface. Expiry is judged at reading time against the caller's clock, so the
 * times given to Show, Visible and AddLabels must come from the same clock.
 */
#include "platform/HostNotices.h"

#include <algorithm>

#include "platform/ImmediateGui.h"

namespace quillow {

void HostNotices::Show(const std::string& id, std::string text, double now, double seconds) {
    // With now = 10 and seconds = 4 the notice shows up to, but not at, 14. The -1 marks one
    // without an end.
    const double until = seconds > 0.0 ? now + seconds : -1.0;
    for (Notice& notice : notices_) {
        if (notice.id == id) {
            // Updated in place, so the notice keeps its position in the list, even if it had
            // expired.
            notice.text = std::move(text);
            notice.until = until;
            return;
        }
    }
    notices_.push_back({id, std::move(text), until});
}

void HostNotices::Hide(const std::string& id) {
    std::erase_if(notices_, [&](const Notice& notice) { return notice.id == id; });
}

std::vector<std::string> HostNotices::Visible(double now) const {
    std::vector<std::string> texts;
    for (const Notice& notice : notices_) {
        // Expired notices are skipped, not removed; they stay stored until Hide or a new Show with
        // their id.
        if (notice.until < 0.0 || now < notice.until) {
            texts.push_back(notice.text);
        }
    }
    return texts;
}

void HostNotices::AddLabels(ImmediateGui& gui, double now) const {
    const std::vector<std::string> texts = Visible(now);
    if (texts.empty()) {
        return;
    }
    const int width = gui.screenWidth();
    const int height = gui.screenHeight();
    // Readable at the smallest window (320 px high) and not shouting at the largest.
    const int fontSize = std::clamp(height / 40, 12, 36);
    const int margin = width / 20;
    int y = height * 3 / 20;
    for (const std::string& text : texts) {
        GuiLabel label;
        label.rect = {margin, y, width - 2 * margin, fontSize * 3};
        label.text = text;
        label.fontSize = fontSize;
        label.color = Color::Rgba(0xFF, 0xE8, 0x6A);
        label.anchor = GuiAnchor::UpperCenter;
        gui.Label(label);
        // Room for a notice that wraps onto a second line.
        y += fontSize * 3;
    }
}

}  // namespace quillow
