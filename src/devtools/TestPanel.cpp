#include "devtools/TestPanel.h"

#include "analytics/AnalyticsManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

void Play(Sounds sound) {
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(sound);
    }
}

}  // namespace

void TestPanel::OnClick_SendEvent(size_t index) {
    if (index >= events.size()) {
        return;
    }
    Play(Sounds::ButtonClick);
    if (AnalyticsManager::In == nullptr) {
        return;
    }
    AnalyticsManager::In->OnClick_SendEvent(events[index]);
    std::string text = textSent;
    if (const size_t at = text.find("{0}"); at != std::string::npos) {
        text.replace(at, 3, events[index]);
    }
    Status(text);
}

void TestPanel::OnClick_Close() {
    Play(Sounds::ClosePanel);
    gameObject->SetActive(false);
}

void TestPanel::OnEnable() {
    Status("");
}

void TestPanel::Status(const std::string& text) {
    if (statusLabel != nullptr) {
        statusLabel->text = text;
    }
}

}  // namespace quillow
