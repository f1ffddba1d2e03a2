#pragma once

#include "platform/Component.h"

namespace quillow {

// Adds the time played to the counter "Playtime" whenever the statistics panel opens.
class Playtime : public Behaviour<Playtime> {
  public:
    // The running time up to which play time has been counted in this process; it outlives scene
    // loads, so a world switch neither counts the same seconds twice nor forgets them.
    static inline double playTime = 0.0;
    static void ResetStatics() { playTime = 0.0; }

    // Bound to the control that opens the statistics panel.
    void OnClick_OpenStatisticsPanel();
};

}  // namespace quillow
