/*
 * Builds a strategy from its name and lists the names the command line accepts; a new strategy
 * needs both a branch in MakeStrategy and an entry in StrategyNames.
 */
#include "sim/Strategy.h"

#include "sim/CasualStrategy.h"
#include "sim/GreedyStrategy.h"
#include "sim/IdleStrategy.h"
#include "sim/SweeperStrategy.h"

namespace quillow {

std::unique_ptr<Strategy> MakeStrategy(std::string_view name, const Strategy::Options& options) {
    if (name == "idle") {
        return std::make_unique<IdleStrategy>();
    }
    if (name == "casual") {
        return std::make_unique<CasualStrategy>(options);
    }
    if (name == "greedy") {
        return std::make_unique<GreedyStrategy>(options);
    }
    if (name == "sweeper") {
        return std::make_unique<SweeperStrategy>(options);
    }
    // An unknown name gives null, which Simulate turns into std::invalid_argument.
    return nullptr;
}

const std::vector<std::string>& StrategyNames() {
    static const std::vector<std::string> names = {"idle", "casual", "greedy", "sweeper"};
    return names;
}

}  // namespace quillow
