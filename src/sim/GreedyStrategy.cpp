/*
 * Plays a turn by clearing panels and picking, then sampling the ledger's running totals and
 * buying by shortest payback. The oldest and newest samples give the income rates, Gains turns
 * those into the income each next level would add, and Play ranks the tracks by it. Moving to
 * another world drops the samples, so a rate never spans two worlds.
 */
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

std::vector<std::pair<double, PlayerView::Track>> GreedyStrategy::Gains(const PlayerView& view,
                                                                        double crops,
                                                                        double workers) {
    std::vector<std::pair<double, PlayerView::Track>> gains;
    const std::vector<double> profits = view.CropProfits();
    double weight = 0.0;  // the field's pay, summed as (base profit + ripe stage) over cells
    for (const PlayerView::Cell& c : view.Cells()) {
        weight += c.profit + 3.0;
    }
    for (const PlayerView::Track& t : view.Tracks()) {
        if (t.maxed()) {
            continue;
        }
        double gain = 0.0;
        if (t.key.ends_with("PROFIT")) {
            // Crop income is taken to scale with the value: going from 2 to 3 at 10 a second adds
            // 5. From 0 there is no ratio, so the whole crop income stands in.
            gain = t.value > 0.0 ? crops * (t.nextValue / t.value - 1.0) : crops;
        } else if (t.key.ends_with("FIELD")) {
            // Each converted cell moves from the first crop's profit to the second's. With profits
            // 1 and 3, weight 40 and income 20, two cells add 20 * 2 * 2 / 40 = 2 a second.
            const double converted = t.nextValue - t.value;
            if (profits.size() >= 2 && weight > 0.0) {
                gain = crops * converted * (profits[1] - profits[0]) / weight;
            }
        } else if (t.key.ends_with("WORKER")) {
            // At least 1, so that a track with no workers yet does not divide by zero.
            const int count = std::max(1, static_cast<int>(t.value));
            const double perWorker = workers > 0.0 ? workers / count : crops * kFirstWorkerShare;
            gain = perWorker * (t.nextValue - t.value);
        }
        gains.emplace_back(gain, t);
    }
    return gains;
}

void GreedyStrategy::Play(const PlayerView& view, PlayerHands& hands) {
    if (habits_.LookAround(view, hands)) {
        history_.clear();
    }
    habits_.PickWhenGrown(view, hands, 3, 0.5);

    const CoinLedger& ledger = view.ledger();
    history_.push_back({view.time(),
                        ledger.Total(CoinSource::Crops) + ledger.Total(CoinSource::Workers),
                        ledger.Total(CoinSource::Workers), ledger.Earned()});
    // The newest sample always stays, so front and back are valid below; alone it gives a span of
    // 0 and rates of 0.
    while (history_.size() > 1 && view.time() - history_.front().time > kIncomeWindowSeconds) {
        history_.pop_front();
    }
    const double span = history_.back().time - history_.front().time;
    const auto rate = [&](double Sample::*field) {
        return span > 0.0 ? (history_.back().*field - history_.front().*field) / span : 0.0;
    };
    const double crops = rate(&Sample::crops);
    const double workers = rate(&Sample::workers);
    const double earning = rate(&Sample::earned);

    for (int i = 0; i < 10 && !hands.finished() && !view.AnyPanelOpen(); ++i) {
        const auto gains = Gains(view, crops, workers);
        const PlayerView::Track* best = nullptr;
        double bestSeconds = 0.0;
        // The score is the wait for the missing coins plus the payback time: price 100 with 40
        // coins, earning 5 and gaining 2 a second, scores 60 / 5 + 100 / 2 = 62 seconds.
        for (const auto& [gain, track] : gains) {
            // With nothing measured yet, the cheapest level is the best bet.
            const double seconds =
                gain > 0.0 ? std::max(0.0, track.price - view.Coins()) / std::max(earning, 1e-9) +
                                 track.price / gain
                           : track.price * 1e9;
            if (best == nullptr || seconds < bestSeconds) {
                best = &track;
                bestSeconds = seconds;
            }
        }
        // A best track that is still too dear ends the turn instead of giving way to a cheaper
        // one, which is how coins are saved up.
        if (best == nullptr || best->price > view.Coins() || !habits_.Buy(view, hands, best->key)) {
            break;
        }
    }
}

}  // namespace quillow
