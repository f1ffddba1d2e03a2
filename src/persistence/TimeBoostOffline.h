#pragma once

#include "platform/Clock.h"
#include "platform/Component.h"

namespace quillow {

class Button;
class Image;
class Text;

// The offline time boost's stock of seconds, counting down in real time in the foreground and
// while the game is away. Each watched video adds `addedSeconds`; the display and the bar stop at
// `maxTime`. The stock runs down only as the wall clock moves forward: a clock set back neither
// adds nor takes seconds, and the countdown goes on from what was left when the move was seen.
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

    // Bound to `buttonBoost`: asks for a rewarded video of the offline time boost.
    void UpSpeedBoost();
    // Called when a boost video was watched to the end: the remaining time plus `addedSeconds`
    // becomes the new, unclamped base, saved at once.
    void OnVideoWatched();
    // The control may be pressed only while another video cannot pass the cap.
    void CheckStatusButton();
    // Restarts the countdown from now on a base already set to the seconds stored at the pause;
    // the time away is taken off once, so the time before the pause is not taken off again.
    void RestartCountdown();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Refresh();
    // Starts the countdown again from now on the current base.
    void Rebase();

    // The latest instant the countdown has read from the clock.
    LocalTime lastSeen_;
};

}  // namespace quillow
