/*
 * Handles the developer panel's buttons: test reminders, the frame-rate display and deleting the
 * save. The handlers change state and then call Refresh, which derives the labels from that state.
 * Services and labels may be absent; the code tests for them before use.
 */
#include "devtools/DeveloperPanel.h"

#include <spdlog/spdlog.h>

#include "devtools/FPSDisplay.h"
#include "persistence/SaveManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "services/MyNotificationsManager.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

void Play(Sounds sound) {
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(sound);
    }
}

void SetText(Text* label, const std::string& text) {
    if (label != nullptr) {
        label->text = text;
    }
}

// Replaces the first "{0}" and the first "{1}", each three characters long; a text without a mark
// is left as it is. "{0} s, {1} s" with 5 and 10 becomes "5 s, 10 s".
std::string Fill(std::string text, const std::string& first, const std::string& second) {
    for (const auto& [mark, value] : {std::pair{"{0}", first}, std::pair{"{1}", second}}) {
        if (const size_t at = text.find(mark); at != std::string::npos) {
            text.replace(at, 3, value);
        }
    }
    return text;
}

}  // namespace

void DeveloperPanel::OnClick_TestReminders() {
    Play(Sounds::ButtonClick);
    if (notifications == nullptr) {
        return;
    }
    notifications->OnClick_SendTestNotification();
    SetText(statusLabel,
            Fill(textRemindersDone, std::to_string(MyNotificationsManager::kTestFirstSeconds),
                 std::to_string(MyNotificationsManager::kTestSecondSeconds)));
    Refresh();
}

void DeveloperPanel::OnClick_ToggleFps() {
    if (fpsDisplay == nullptr) {
        return;
    }
    Play(Sounds::ButtonClick);
    fpsDisplay->SetEnabled(!fpsDisplay->enabled());
    Refresh();
}

void DeveloperPanel::OnClick_DeleteSave() {
    Play(Sounds::ButtonClick);
    // The first press only arms the deletion and shows the warning; a second press while still
    // armed carries it out.
    if (!deleteArmed) {
        deleteArmed = true;
        SetText(statusLabel, textDeleteWarning);
        Refresh();
        return;
    }
    // Disarmed before deleting, so another deletion needs two presses again.
    deleteArmed = false;
    if (SaveManager::In == nullptr) {
        return;
    }
    spdlog::info("the saved game was deleted from the developer panel");
    SaveManager::In->DeleteSave();
}

void DeveloperPanel::OnClick_Close() {
    Play(Sounds::ClosePanel);
    gameObject->SetActive(false);
}

void DeveloperPanel::OnEnable() {
    // A confirmation left half done must not carry over to the next opening, where one press would
    // delete the save.
    deleteArmed = false;
    SetText(statusLabel, "");
    Refresh();
}

void DeveloperPanel::OnDisable() {
    deleteArmed = false;
}

void DeveloperPanel::Refresh() {
    const bool testSchedule = notifications != nullptr && notifications->sendTestNotification;
    SetText(remindersLabel, testSchedule ? textRemindersOn : textReminders);
    if (fpsDisplay == nullptr) {
        SetText(fpsLabel, textFpsMissing);
    } else {
        SetText(fpsLabel, fpsDisplay->enabled() ? textFpsOn : textFpsOff);
    }
    if (fpsButton != nullptr) {
        // Without a display to switch, the button is disabled as well as labelled missing.
        fpsButton->interactable = fpsDisplay != nullptr;
    }
    SetText(deleteLabel, deleteArmed ? textDeleteArmed : textDelete);
}

}  // namespace quillow
