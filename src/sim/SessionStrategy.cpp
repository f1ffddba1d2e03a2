#include "sim/SessionStrategy.h"

#include "sim/PlayerHands.h"

namespace quillow {

void SessionStrategy::Play(const PlayerView& view, PlayerHands& hands) {
    if (opening_) {
        opening_ = false;
        habits_.AnswerPanels(view, hands);
        // The boost's control opens at a level of the world played, so before the move.
        habits_.TopUpOfflineBoost(view, hands);
        habits_.MoveToNewestWorld(view, hands);
        habits_.AnswerPanels(view, hands);
    }
    if (!hands.finished()) {
        inner_.Play(view, hands);
    }
}

}  // namespace quillow
