#pragma once

#include "platform/Component.h"

namespace quillow {

class Timer;

// Opens its timer's offer, at the full window, whenever its object is shown.
class LinkOnBooster : public Behaviour<LinkOnBooster> {
  public:
    Timer* booster = nullptr;

    void OnEnable() override;
};

}  // namespace quillow
