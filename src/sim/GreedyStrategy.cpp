#include "sim/GreedyStrategy.h"

#include <algorithm>

#include "sim/CoinLedger.h"
#include "sim/PlayerHands.h"

namespace quillow {

namespace {
// The window over which the recent income is measured.
constexpr double kIncomeWindowSeconds = 60.0;
// What a worker is taken to add before there is any worker income to measure, as a share of
// the crops' income.
constexpr double kFirstWorkerShare = 0.2;
}  // namespace

std::vector<std::pair<double, PlayerView::Track>> GreedyStrategy::Returns(const PlayerView& view,
                                                                          double crops,
                                                                          double workers) {
    std::vector<std::pair<double, PlayerView::Track>> returns;
    const std::vector<double> profits = view.CropProfits();
    double weight = 0.0;  // the field's pay, summed as (base profit + ripe stage) over cells
    int workerCount = 1;
    for (const PlayerView::Cell& c : view.Cells()) {
        weight += c.profit + 3.0;
    }
    for (const PlayerView::Track& t : view.Tracks()) {
        if (t.maxed()) {
            continue;
        }
        double gain = 0.0;
        if (t.key.ends_with("PROFIT")) {
            gain = t.value > 0.0 ? crops * (t.nextValue / t.value - 1.0) : crops;
        } else if (t.key.ends_with("FIELD")) {
            const double converted = t.nextValue - t.value;
            if (profits.size() >= 2 && weight > 0.0) {
                gain = crops * converted * (profits[1] - profits[0]) / weight;
            }
        } else if (t.key.ends_with("WORKER")) {
            workerCount = std::max(1, static_cast<int>(t.value));
            const double perWorker =
                workers > 0.0 ? workers / workerCount : crops * kFirstWorkerShare;
            gain = perWorker * (t.nextValue - t.value);
        }
        returns.emplace_back(gain / std::max(t.price, 1e-9), t);
    }
    std::stable_sort(returns.begin(), returns.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    return returns;
}

void GreedyStrategy::Play(const PlayerView& view, PlayerHands& hands) {
    habits_.AnswerPanels(view, hands);
    if (habits_.CatchDrone(view, hands)) {
        habits_.AnswerPanels(view, hands);
    }
    if (habits_.TakeBooster(view, hands)) {
        habits_.AnswerPanels(view, hands);
    }
    if (habits_.MoveToOpenWorld(view, hands)) {
        habits_.AnswerPanels(view, hands);
        history_.clear();
    }

    const std::vector<PlayerView::Cell> cells = view.Cells();
    const auto ripe = std::count_if(cells.begin(), cells.end(),
                                    [](const PlayerView::Cell& c) { return c.stage >= 3; });
    if (!cells.empty() && ripe * 2 >= static_cast<long>(cells.size())) {
        habits_.PickField(view, hands, 3);
        habits_.AnswerPanels(view, hands);
    }

    const CoinLedger& ledger = view.ledger();
    const double handAndField = ledger.Total(CoinSource::Crops) + ledger.Total(CoinSource::Workers);
    history_.push_back({view.time(), {handAndField, ledger.Total(CoinSource::Workers)}});
    while (history_.size() > 1 && view.time() - history_.front().first > kIncomeWindowSeconds) {
        history_.pop_front();
    }
    const double span = history_.back().first - history_.front().first;
    const double crops =
        span > 0.0 ? (history_.back().second.first - history_.front().second.first) / span : 0.0;
    const double workers =
        span > 0.0 ? (history_.back().second.second - history_.front().second.second) / span : 0.0;

    for (int i = 0; i < 10 && !hands.finished() && !view.AnyPanelOpen(); ++i) {
        const auto returns = Returns(view, crops, workers);
        if (returns.empty()) {
            break;
        }
        // With nothing measured yet every return is zero: the cheapest level is the best bet.
        const PlayerView::Track* best = &returns.front().second;
        if (returns.front().first <= 0.0) {
            for (const auto& r : returns) {
                if (r.second.price < best->price) {
                    best = &r.second;
                }
            }
        }
        if (best->price > view.Coins() || !habits_.Buy(view, hands, best->key)) {
            break;
        }
    }
}

}  // namespace quillow
