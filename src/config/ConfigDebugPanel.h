#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

class GameObject;
class Text;

// The developer-facing panel of the configuration's diagnostic text. It opens after `tapsToOpen`
// taps on its hidden gate (the version label), each within `tapWindowSeconds` of the one before,
// and shows the newest `maxLines` lines of the diagnostic text while open.
class ConfigDebugPanel : public Behaviour<ConfigDebugPanel> {
  public:
    GameObject* panel = nullptr;
    // The diagnostic text the configuration components append to.
    Text* debugText = nullptr;
    // The label on the panel that shows its tail.
    Text* shownText = nullptr;
    int tapsToOpen = 5;
    float tapWindowSeconds = 1.5f;
    int maxLines = 30;

    // Bound to the gate.
    void OnClick_Gate();
    void Update() override;

    // The last `lines` lines of `text`.
    static std::string Tail(const std::string& text, int lines);

  private:
    int taps_ = 0;
    double lastTap_ = -1.0e9;
};

}  // namespace quillow
