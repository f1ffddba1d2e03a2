#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

class Button;
class FPSDisplay;
class MyNotificationsManager;
class Text;

// The developer panel behind the developers' gate: switches the reminders to the quick test
// schedule, shows or hides the frame-time overlay, and deletes the saved game. Deleting takes a
// second tap on the same control, so a stray tap loses nothing; closing the panel disarms it.
class DeveloperPanel : public Behaviour<DeveloperPanel> {
  public:
    MyNotificationsManager* notifications = nullptr;
    // Null in a build without the overlay; its control then stays locked.
    FPSDisplay* fpsDisplay = nullptr;

    Text* remindersLabel = nullptr;
    Button* fpsButton = nullptr;
    Text* fpsLabel = nullptr;
    Text* deleteLabel = nullptr;
    Text* statusLabel = nullptr;

    // Captions and answers; "{0}" and "{1}" in `textRemindersDone` are the two delays in seconds.
    std::string textReminders = "TEST REMINDERS";
    std::string textRemindersOn = "TEST REMINDERS: ON";
    std::string textRemindersDone = "Pause the game: reminders come {0} s and {1} s later";
    std::string textFpsOn = "FPS OVERLAY: ON";
    std::string textFpsOff = "FPS OVERLAY: OFF";
    std::string textFpsMissing = "NO FPS OVERLAY";
    std::string textDelete = "DELETE SAVE";
    std::string textDeleteArmed = "TAP AGAIN TO DELETE";
    std::string textDeleteWarning = "Everything saved goes, in every world";

    bool deleteArmed = false;

    void OnClick_TestReminders();
    void OnClick_ToggleFps();
    // Arms on the first tap; erases the store and restarts in world 0 on the second.
    void OnClick_DeleteSave();
    void OnClick_Close();

    void OnEnable() override;
    void OnDisable() override;

    // Brings every caption in line with the state.
    void Refresh();
};

}  // namespace quillow
