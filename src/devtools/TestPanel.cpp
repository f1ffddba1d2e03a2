/*
 * Answers the taps on the test panel. The event and link handlers first turn away an index or
 * number out of range, then play the click, pass the request on to AnalyticsManager or RateMe, and
 * report through Status with a caption completed by Fill.
 */
#include "devtools/TestPanel.h"

#include "analytics/AnalyticsManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "services/RateMe.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

void Play(Sounds sound) {
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(sound);
    }
}

// Replaces only the first "{0}", three characters long; a text without one comes back unchanged.
std::string Fill(std::string text, const std::string& value) {
    if (const size_t at = text.find("{0}"); at != std::string::npos) {
        text.replace(at, 3, value);
    }
    return text;
}

}  // namespace

void TestPanel::OnClick_SendEvent(size_t index) {
    if (index >= events.size()) {
        return;
    }
    // The click comes before the manager check, so a valid tap is heard even with no
    // AnalyticsManager, while the status line keeps its old text.
    Play(Sounds::ButtonClick);
    if (AnalyticsManager::In == nullptr) {
        return;
    }
    AnalyticsManager::In->OnClick_SendEvent(events[index]);
    Status(Fill(textSent, events[index]));
}

void TestPanel::OnClick_StoreLink(int number) {
    if (rateMe == nullptr || number < 1 || number > 5) {
        return;
    }
    Play(Sounds::ButtonClick);
    switch (number) {
        case 1:
            rateMe->OnClick_TestRateLink1();
            break;
        case 2:
            rateMe->OnClick_TestRateLink2();
            break;
        case 3:
            rateMe->OnClick_TestRateLink3();
            break;
        case 4:
            rateMe->OnClick_TestRateLink4();
            break;
        // The range check above leaves only 5 for this case.
        default:
            rateMe->OnClick_TestRateLink5();
            break;
    }
    Status(Fill(textOpened, std::to_string(number)));
}

void TestPanel::OnClick_Close() {
    Play(Sounds::ClosePanel);
    gameObject->SetActive(false);
}

void TestPanel::OnEnable() {
    // Clears the message left from the last time the panel was open.
    Status("");
}

void TestPanel::Status(const std::string& text) {
    if (statusLabel != nullptr) {
        statusLabel->text = text;
    }
}

}  // namespace quillow
