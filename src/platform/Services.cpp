/*
 * Maps a haptic kind to its fixed name; a value outside the enum falls back to "Light".
 */
#include "platform/Services.h"

namespace quillow {

const char* HapticName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light:
            return "Light";
        case HapticKind::Medium:
            return "Medium";
        case HapticKind::Selection:
            return "Selection";
    }
    return "Light";
}

}  // namespace quillow
