/*
 * Pays one amount from a fixed table, picked by the pressed control's index: 0 grants 50,000 coins
 * and 8, the last, grants 5e29.
 */
#include "panels/UIGetCoins.h"

#include <spdlog/spdlog.h>

#include "core/CoinSource.h"
#include "core/Income.h"

namespace quillow {

void UIGetCoins::GetCoins(int32_t indexButton) {
    if (indexButton < 0 || static_cast<size_t>(indexButton) >= coins.size()) {
        spdlog::warn("coin grant: there is no grant {}; the table has {}", indexButton,
                     coins.size());
        return;
    }
    const CoinSourceScope source(CoinSource::Bonuses);
    Income::In->ChangeCoins(coins[static_cast<size_t>(indexButton)]);
}

}  // namespace quillow
