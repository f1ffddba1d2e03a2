#include "sim/SweeperStrategy.h"

#include <algorithm>

#include "sim/PlayerHands.h"
#include "sim/PlayerView.h"

namespace quillow {

void SweeperStrategy::Play(const PlayerView& view, PlayerHands& hands) {
    habits_.AnswerPanels(view, hands);
    if (habits_.CatchDrone(view, hands)) {
        habits_.AnswerPanels(view, hands);
    }
    if (habits_.TakeBooster(view, hands)) {
        habits_.AnswerPanels(view, hands);
    }
    if (habits_.MoveToOpenWorld(view, hands)) {
        habits_.AnswerPanels(view, hands);
    }
    const std::vector<PlayerView::Cell> cells = view.Cells();
    const auto grown = std::count_if(cells.begin(), cells.end(),
                                     [](const PlayerView::Cell& c) { return c.stage >= 1; });
    if (!cells.empty() && grown * 4 >= static_cast<long>(cells.size())) {
        habits_.PickField(view, hands, 1);
        habits_.AnswerPanels(view, hands);
    }
    habits_.BuyCheapest(view, hands);
}

}  // namespace quillow
