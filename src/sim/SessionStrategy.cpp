#include "sim/SessionStrategy.h"

#include "sim/PlayerHands.h"

namespace quillow {

void SessionStrategy::Play(const PlayerView& view, PlayerHands& hands) {
    if (opening_) {
        opening_ = false;
        habits_.AnswerPanels(view, hands);
        habits_.TopUpOfflineBoost(view, hands);
        habits_.MoveToNewestWorld(view, hands);
        habits_.AnswerPanels(view, hands);
    }
    if (!hands.finished()) {
        inner_.Play(view, hands);
    }
}

}  // namespace quillow
