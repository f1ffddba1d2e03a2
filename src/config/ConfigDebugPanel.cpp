/*
 * Counts quick taps on the gate, opens the panel when there are enough, and on each update copies
 * the newest diagnostic lines to the visible panel.
 */
#include "config/ConfigDebugPanel.h"

#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Ui.h"

namespace quillow {

std::string ConfigDebugPanel::Tail(const std::string& text, int lines) {
    if (lines <= 0) {
        return {};
    }
    size_t at = text.size();
    // A closing line feed ends the last line; it does not start an empty one.
    if (at > 0 && text[at - 1] == '\n') {
        --at;
    }
    int seen = 0;
    while (at > 0) {
        // Walks back one line feed at a time. For "a\nb\nc" and 2 lines, the second feed found is
        // the one after "a", so "b\nc" is returned.
        const size_t feed = text.rfind('\n', at - 1);
        if (feed == std::string::npos) {
            return text;
        }
        if (++seen == lines) {
            return text.substr(feed + 1);
        }
        at = feed;
    }
    return text;
}

void ConfigDebugPanel::OnClick_Gate() {
    const double now = Time().unscaledTime;
    // A longer pause starts again at 1, as does the first tap, because lastTap_ begins far in the
    // past.
    taps_ = now - lastTap_ <= tapWindowSeconds ? taps_ + 1 : 1;
    lastTap_ = now;
    if (taps_ >= tapsToOpen && panel != nullptr) {
        taps_ = 0;
        panel->SetActive(true);
        // Fills the label at once instead of on the next update.
        Update();
    }
}

void ConfigDebugPanel::Update() {
    if (panel == nullptr || !panel->activeInHierarchy() || debugText == nullptr ||
        shownText == nullptr) {
        return;
    }
    shownText->text = Tail(debugText->text, maxLines);
}

}  // namespace quillow
