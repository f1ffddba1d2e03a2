#pragma once

#include <cstdint>

namespace quillow {

// Kinds of short haptic feedback; the game itself only asks for Light.
enum class VibrateType : int32_t { Light = 0, Medium = 1, Selection = 2 };

}  // namespace quillow
