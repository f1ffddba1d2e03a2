#pragma once

#include <array>
#include <cstdint>

#include "platform/Component.h"

namespace quillow {

// Fixed coin grants for controls.
class UIGetCoins : public Behaviour<UIGetCoins> {
  public:
    std::array<double, 9> coins{5e4, 5e7, 5e10, 5e13, 5e16, 5e20, 5e23, 5e26, 5e29};

    // An index outside the table is logged and grants nothing.
    void GetCoins(int32_t indexButton);
};

}  // namespace quillow
