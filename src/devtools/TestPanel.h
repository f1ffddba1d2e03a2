#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace quillow {

class RateMe;
class Text;

// The test panel behind the testers' gate: sends named analytics events, so a tester can watch
// them arrive in the analytics services, opens each of the five test addresses of the store page,
// and says what it last did.
class TestPanel : public Behaviour<TestPanel> {
  public:
    // The names the event controls send, one control each.
    std::vector<std::string> events;
    RateMe* rateMe = nullptr;
    Text* statusLabel = nullptr;
    // "{0}" is the event's name.
    std::string textSent = "Sent \"{0}\"";
    // "{0}" is the link's number, 1 to 5.
    std::string textOpened = "Opened store link {0}";

    // Sends the event of that control; an index past the list does nothing.
    void OnClick_SendEvent(size_t index);
    // Opens store link `number`, 1 to 5; another number does nothing.
    void OnClick_StoreLink(int number);
    void OnClick_Close();

    void OnEnable() override;

  protected:
    void Status(const std::string& text);
};

}  // namespace quillow
