/*
 * Plays a turn by passing the view and the hands to the shared habits in a fixed order: look
 * around, pick, then buy.
 */
#include "sim/SweeperStrategy.h"

#include "sim/PlayerHands.h"
#include "sim/PlayerView.h"

namespace quillow {

void SweeperStrategy::Play(const PlayerView& view, PlayerHands& hands) {
    habits_.LookAround(view, hands);
    habits_.PickWhenGrown(view, hands, 1, 0.25);
    habits_.BuyCheapest(view, hands);
}

}  // namespace quillow
