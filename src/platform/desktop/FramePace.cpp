/*
 * Decides how long the loop waits after a present; it keeps no state, so the loop must carry
 * nextDeadline into the following call.
 */
#include "platform/desktop/FramePace.h"

namespace quillow {

FramePace PaceFrame(std::optional<double> deadline, double now, double presentSeconds,
                    double targetSeconds) {
    FramePace pace;
    if (!deadline || presentSeconds >= FramePace::kBlockingPresentSeconds) {
        pace.nextDeadline = now + targetSeconds;
    } else if (now < *deadline) {
        pace.waitSeconds = *deadline - now;
        pace.nextDeadline = *deadline + targetSeconds;
    } else if (now - *deadline < targetSeconds) {
        // With a target of 0.016, a frame 0.004 late gets a deadline 0.012 from now, so the
        // lateness is made up.
        pace.nextDeadline = *deadline + targetSeconds;
    } else {
        pace.nextDeadline = now + targetSeconds;
    }
    return pace;
}

}  // namespace quillow
