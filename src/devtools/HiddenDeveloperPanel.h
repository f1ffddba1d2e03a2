#pragma once

#include "devtools/CodeEntryGate.h"

namespace quillow {

// The developers' gate: opens the developer panel when its code is tapped, and also in any frame
// in which the D key of a hardware keyboard goes down (unless the scene turns the key off).
class HiddenDeveloperPanel : public CodeEntryGate<HiddenDeveloperPanel> {
  public:
    bool openWithKey = true;

    void Update() override;
};

}  // namespace quillow
