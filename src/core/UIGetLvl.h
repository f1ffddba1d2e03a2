#pragma once

#include "platform/Component.h"

namespace quillow {

// Bound to controls that raise the level at once.
class UIGetLvl : public Behaviour<UIGetLvl> {
  public:
    void GetLvl(int lvl);
};

}  // namespace quillow
