/*
 * Plays one look in a fixed order: bonuses and panels first, then the field, then purchases.
 * Panels are answered again between the moves because an open one stops the buying loop.
 */
#include "sim/CasualStrategy.h"

#include "sim/PlayerHands.h"
#include "sim/PlayerView.h"

namespace quillow {

namespace {
// More purchases than this in one look would be a control that no longer takes the coins.
constexpr int kMostPurchasesInALook = 30;
}  // namespace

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
    for (int i = 0; i < kMostPurchasesInALook && !hands.finished(); ++i) {
        const PlayerView::Track* cheapest = nullptr;
        // Read afresh on each pass, since a purchase changes prices and coins. The local list also
        // keeps the pointer to the cheapest track valid during Buy.
        const auto tracks = view.Tracks();
        for (const PlayerView::Track& t : tracks) {
            // On equal prices the first track listed wins.
            if (!t.maxed() && t.price <= view.Coins() &&
                (cheapest == nullptr || t.price < cheapest->price)) {
                cheapest = &t;
            }
        }
        if (cheapest == nullptr || view.AnyPanelOpen() ||
            !habits_.Buy(view, hands, cheapest->key)) {
            break;
        }
    }
}

}  // namespace quillow
