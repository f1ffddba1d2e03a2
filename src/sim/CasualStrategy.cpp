/*
 * Plays one look as a fixed order of habits, answering panels in between because an open one
 * blocks both the move to another world and the purchases.
 */
#include "sim/CasualStrategy.h"

#include "sim/PlayerHands.h"
#include "sim/PlayerView.h"

namespace quillow {

void CasualStrategy::Play(const PlayerView& view, PlayerHands& hands) {
    habits_.AnswerPanels(view, hands);
    habits_.CatchDrone(view, hands);
    habits_.AnswerPanels(view, hands);
    habits_.TakeBooster(view, hands);
    if (habits_.MoveToOpenWorld(view, hands)) {
        habits_.AnswerPanels(view, hands);
    }
    habits_.PickField(view, hands, 1);
    habits_.AnswerPanels(view, hands);
    habits_.BuyCheapest(view, hands);
}

}  // namespace quillow
