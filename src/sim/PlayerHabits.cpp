#include "sim/PlayerHabits.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/GameObject.h"
#include "sim/PlayerHands.h"
#include "sim/PlayerView.h"

namespace quillow {

namespace {
// Panels a player closes without taking anything from them.
constexpr const char* kCloseControls[] = {
    "PanelShare/Window/Close",    "PanelStatistics/Window/Close",
    "PanelSettings/Window/Close", "PanelTimeBoostOffline/Window/Close",
    "PanelWorlds/Window/Close",   "PanelRemoteConfig/Window/Close",
};
// Panels that pay: the free control, then the one that pays more after a video.
struct PayingPanel {
    const char* panel;
    const char* free;
    const char* video;
};
constexpr PayingPanel kPayingPanels[] = {
    {"PanelBonusLvlUp", "PanelBonusLvlUp/Window/buttonFreeCollect",
     "PanelBonusLvlUp/Window/buttonAdsCollect"},
    {"PanelOfflineEarnings", "PanelOfflineEarnings/Window/buttonFreeCollect",
     "PanelOfflineEarnings/Window/buttonAdsCollect"},
    {"PanelDron", "PanelDron/Window/buttonFreeCollect", "PanelDron/Window/buttonAdsCollect"},
};
constexpr const char* kBoosters[] = {"BoosterProfit", "BoosterSpeed", "BoosterGrow",
                                     "BoosterTruck"};
// A panel still playing its opening (the level-up stars) is looked at again this soon.
constexpr double kLookAgainSeconds = 0.25;
// How long a player leaves the world chooser alone after looking in vain.
constexpr double kWorldLookSeconds = 60.0;
// More purchases than this in one look would be a control that no longer takes the coins.
constexpr int kMostPurchasesInALook = 30;
}  // namespace

bool PlayerHabits::TapShown(const PlayerView& view, PlayerHands& hands, const std::string& name) {
    if (!view.Pressable(name)) {
        return false;
    }
    hands.Tap(*view.Find(name));
    return true;
}

bool PlayerHabits::WatchVideo(const PlayerView& view, PlayerHands& hands, const std::string& name) {
    if (!options_.videos || !TapShown(view, hands, name)) {
        return false;
    }
    hands.Wait(options_.videoSeconds);
    return true;
}

bool PlayerHabits::AnswerPanel(const PlayerView& view, PlayerHands& hands) {
    if (view.Shown("PanelReward")) {
        if (!TapShown(view, hands, "PanelReward")) {
            // The coins are still flying to the balance.
            hands.Wait(kLookAgainSeconds);
        }
        return true;
    }
    // The rating prompt opens over the level-up panel it came with, so it is answered first.
    if (view.Shown("PanelRateMe")) {
        return TapShown(view, hands, "PanelRateMe/Window/ButtonLater");
    }
    for (const PayingPanel& p : kPayingPanels) {
        if (!view.Shown(p.panel)) {
            continue;
        }
        if (WatchVideo(view, hands, p.video) || TapShown(view, hands, p.free)) {
            return true;
        }
        hands.Wait(kLookAgainSeconds);
        return true;
    }
    if (TapShown(view, hands, "PanelShareReward/Window/ButtonGetReward")) {
        return true;
    }
    if (view.Shown("PanelPrestigeReward")) {
        return TapShown(view, hands, "PanelPrestigeReward");
    }
    for (const char* close : kCloseControls) {
        if (TapShown(view, hands, close)) {
            return true;
        }
    }
    return false;
}

void PlayerHabits::AnswerPanels(const PlayerView& view, PlayerHands& hands) {
    for (int i = 0; i < 40 && !hands.finished() && AnswerPanel(view, hands); ++i) {
    }
}

bool PlayerHabits::CatchDrone(const PlayerView& view, PlayerHands& hands) {
    return TapShown(view, hands, "Drones/DroneCoins/Box");
}

bool PlayerHabits::TakeBooster(const PlayerView& view, PlayerHands& hands) {
    if (!options_.videos) {
        return false;
    }
    for (const char* booster : kBoosters) {
        const std::string name = std::string(booster) + "/Face";
        // The video badge shows only while the booster is on offer.
        if (view.Shown(std::string(booster) + "/Face/Badge") && WatchVideo(view, hands, name)) {
            return true;
        }
    }
    return false;
}

bool PlayerHabits::MoveToOpenWorld(const PlayerView& view, PlayerHands& hands) {
    const int next = view.NextOpenWorld();
    if (next < 0 || view.time() - lastWorldLook_ < kWorldLookSeconds || view.AnyPanelOpen()) {
        return false;
    }
    lastWorldLook_ = view.time();
    return EnterNextWorld(view, hands);
}

bool PlayerHabits::MoveToNewestWorld(const PlayerView& view, PlayerHands& hands) {
    bool moved = false;
    // Each world opens on a level of the one before it, so there are at most two moves.
    for (int i = 0; i < 4 && !hands.finished(); ++i) {
        AnswerPanels(view, hands);
        if (view.NextOpenWorld() < 0 || view.AnyPanelOpen() || !EnterNextWorld(view, hands)) {
            break;
        }
        moved = true;
    }
    lastWorldLook_ = view.time();
    return moved;
}

bool PlayerHabits::TopUpOfflineBoost(const PlayerView& view, PlayerHands& hands) {
    if (!options_.videos || view.AnyPanelOpen() || !TapShown(view, hands, "ButtonTimeBoost")) {
        return false;
    }
    const bool watched = WatchVideo(view, hands, "PanelTimeBoostOffline/Window/buttonBoost");
    AnswerPanels(view, hands);
    return watched;
}

bool PlayerHabits::EnterNextWorld(const PlayerView& view, PlayerHands& hands) {
    const int next = view.NextOpenWorld();
    if (next < 0 || !TapShown(view, hands, "ButtonWorlds")) {
        return false;
    }
    const std::string play = "PanelWorlds/Window/World" + std::to_string(next) + "/Play";
    if (TapShown(view, hands, play)) {
        // The new world's scene loads at the end of that frame and starts on the next.
        hands.Wait(0.1);
        return true;
    }
    TapShown(view, hands, "PanelWorlds/Window/Close");
    return false;
}

bool PlayerHabits::LookAround(const PlayerView& view, PlayerHands& hands) {
    AnswerPanels(view, hands);
    if (CatchDrone(view, hands)) {
        AnswerPanels(view, hands);
    }
    if (TakeBooster(view, hands)) {
        AnswerPanels(view, hands);
    }
    if (MoveToOpenWorld(view, hands)) {
        AnswerPanels(view, hands);
        return true;
    }
    return false;
}

void PlayerHabits::PickWhenGrown(const PlayerView& view, PlayerHands& hands, int minStage,
                                 double share) {
    const std::vector<PlayerView::Cell> cells = view.Cells();
    const auto grown =
        std::count_if(cells.begin(), cells.end(),
                      [minStage](const PlayerView::Cell& c) { return c.stage >= minStage; });
    if (!cells.empty() && static_cast<double>(grown) >= share * static_cast<double>(cells.size())) {
        PickField(view, hands, minStage);
        AnswerPanels(view, hands);
    }
}

bool PlayerHabits::PickField(const PlayerView& view, PlayerHands& hands, int minStage) {
    const std::vector<PlayerView::Cell> cells = view.Cells();
    // Rows from the top, each with the x range of the crops worth picking in it.
    std::map<float, std::pair<float, float>, std::greater<>> rows;
    for (const PlayerView::Cell& c : cells) {
        if (c.stage < minStage) {
            continue;
        }
        const float row = std::round(c.position.y);
        auto [it, fresh] = rows.try_emplace(row, c.position.x, c.position.x);
        if (!fresh) {
            it->second.first = std::min(it->second.first, c.position.x);
            it->second.second = std::max(it->second.second, c.position.x);
        }
    }
    if (rows.empty()) {
        return false;
    }
    std::vector<Vec2> path;
    bool leftToRight = true;
    for (const auto& [y, span] : rows) {
        const float a = leftToRight ? span.first : span.second;
        const float b = leftToRight ? span.second : span.first;
        path.push_back({a, y});
        if (b != a) {
            path.push_back({b, y});
        }
        leftToRight = !leftToRight;
    }
    hands.Swipe(path);
    return true;
}

bool PlayerHabits::Buy(const PlayerView& view, PlayerHands& hands, const std::string& key) {
    return TapShown(view, hands, key);
}

void PlayerHabits::BuyCheapest(const PlayerView& view, PlayerHands& hands) {
    for (int i = 0; i < kMostPurchasesInALook && !hands.finished(); ++i) {
        const PlayerView::Track* cheapest = nullptr;
        const auto tracks = view.Tracks();
        for (const PlayerView::Track& t : tracks) {
            if (!t.maxed() && t.price <= view.Coins() &&
                (cheapest == nullptr || t.price < cheapest->price)) {
                cheapest = &t;
            }
        }
        if (cheapest == nullptr || view.AnyPanelOpen() || !Buy(view, hands, cheapest->key)) {
            break;
        }
    }
}

}  // namespace quillow
