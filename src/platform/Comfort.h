#pragma once

namespace quillow {

// How the player asked every back end to draw: a scale for texts and whether glows, blurs and
// other flashing effects are left out. The settings panel sets them from the preference store.
struct Comfort {
    // The large text size: a step a player notices that still keeps most labels on their line.
    static constexpr float kLargeTextScale = 1.2f;

    static inline float textScale = 1.0f;
    static inline bool reduceMotion = false;

    static void Reset() {
        textScale = 1.0f;
        reduceMotion = false;
    }
};

}  // namespace quillow
