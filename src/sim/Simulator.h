#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "sim/Strategy.h"

namespace quillow {

struct GameBinding;

// A player's habit of short sessions: `perDay` sessions a day, evenly spread, of `minutes`
// each, over `days`; the game is closed in between, as the player leaves it.
struct SimSessions {
    int perDay = 0;  // 0: one continuous run of SimOptions::minutes
    double minutes = 0.0;
    int days = 0;

    bool on() const { return perDay > 0; }
    // The play of all the sessions together.
    double PlayMinutes() const { return perDay * minutes * days; }
};

// One run of the game headless under a strategy, and what it recorded.
struct SimOptions {
    std::string strategy = "greedy";
    Strategy::Options play;
    // Ignored when `sessions` is on: they say how long the run plays.
    double minutes = 60.0;
    SimSessions sessions;
    int fps = 30;
    uint64_t seed = 1;
    // The wall clock at the start; fixed, so that a run repeats exactly.
    LocalTime start = LocalTime::FromUnixSeconds(1'798'794'000.0);
    // A save folder to start from; it is copied, never written. Empty: a cold start on a fresh
    // save.
    std::filesystem::path dataDir;
    // Makes the run fail when anything changes the game between frames, outside the input the
    // strategy gives: for tests, as it dumps the whole state at each turn and each gesture.
    bool checkHands = false;
    // Told how much of the run is done, from 0 to 1, now and then.
    std::function<void(double done)> progress;
};

// One second of play.
struct SimRow {
    int second = 0;
    int world = 0;
    double balance = 0.0;
    // Coins earned over the last 10 s (fewer at the start), a second.
    double income = 0.0;
    int level = 1;
    std::array<int, 3> tracks{};  // profit, workers and field levels, as the controls show them
    int purchases = 0;
    double earned = 0.0;              // the sum of `sources`
    std::array<double, 7> sources{};  // in the order of CoinLedger::kEarning
    double spent = 0.0;
    // The price of the cheapest upgrade left to buy: 0 when every track is at its top, -1 when
    // unknown (a table written before it was recorded).
    double cheapest = 0.0;
    // Nothing left to buy is affordable: the player can only wait.
    bool Waiting() const { return cheapest > 0.0 && balance < cheapest; }
};

struct SimEvent {
    double time = 0.0;
    std::string kind;  // purchase, levelup, world_open, world_enter, panel, session
    std::string detail;
};

struct SimResult {
    std::string label;  // strategy and videos, or the data folder, as a report names the run
    // Off for a continuous run and for a table read back.
    SimSessions sessions;
    // Rows come a second of play; a sessions run leaves out the time the game was closed.
    std::vector<SimRow> rows;
    std::vector<SimEvent> events;
    // Balance changes that no source claimed; a complete ledger leaves none.
    double untagged = 0.0;
};

// Plays `options.minutes` of game time, or the sessions' play. Throws std::invalid_argument for an
// unknown strategy or a bad option, std::runtime_error when the save cannot be opened,
// std::logic_error when a checked run finds the game changed outside input.
SimResult Simulate(const GameBinding& game, const SimOptions& options);
// The same with a strategy of the caller's own; `options.strategy` only names it.
SimResult Simulate(const GameBinding& game, const SimOptions& options, Strategy& strategy);

}  // namespace quillow
