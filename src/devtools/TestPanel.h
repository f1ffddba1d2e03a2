#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace quillow {

class Text;

// The test panel behind the testers' gate: sends named analytics events, so a tester can watch
// them arrive in the analytics services, and says what it last did.
class TestPanel : public Behaviour<TestPanel> {
  public:
    // The names the event controls send, one control each.
    std::vector<std::string> events;
    Text* statusLabel = nullptr;
    // "{0}" is the event's name.
    std::string textSent = "Sent \"{0}\"";

    // Sends the event of that control; an index past the list does nothing.
    void OnClick_SendEvent(size_t index);
    void OnClick_Close();

    void OnEnable() override;

  protected:
    void Status(const std::string& text);
};

}  // namespace quillow
