#pragma once

#include "platform/Clock.h"
#include "platform/Component.h"

namespace quillow {

class Button;
class Image;
class Text;

// The offline time boost's stock of seconds, counting down in real time in the foreground and
// while the game is away.
class TimeBoostOffline : public Behaviour<TimeBoostOffline> {
  public:
    // Published by the game root.
    static inline TimeBoostOffline* In = nullptr;
    // Both counters outlive a world switch.
    static inline int TotalSecons = 0;
    static inline int ClosedSeconds = 0;
    static void ResetStatics() {
        In = nullptr;
        TotalSecons = 0;
        ClosedSeconds = 0;
    }

    // Seconds away, set by the offline earnings preparation.
    double TimeDifference = 0.0;
    LocalTime timeStart;
    double currentTimer = 0.0;
    int addedSeconds = 14400;
    int maxTime = 86400;
    Text* timeText = nullptr;
    Image* barTime = nullptr;
    Button* buttonBoost = nullptr;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace quillow
