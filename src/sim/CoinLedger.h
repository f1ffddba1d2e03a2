#pragma once

#include <array>
#include <cstddef>

#include "core/CoinSource.h"

namespace quillow {

// Where the coins came from: every applied change of the balance, added up by its source. While
// one is listening it is the only listener of the game's coin watch.
class CoinLedger {
  public:
    // The sources a designer reads, in the order the tables show them.
    static constexpr std::array<CoinSource, 7> kEarning = {
        CoinSource::Crops,   CoinSource::Workers, CoinSource::Visitors, CoinSource::Banker,
        CoinSource::Bonuses, CoinSource::Videos,  CoinSource::Offline};
    static const char* Name(CoinSource source);

    CoinLedger();
    ~CoinLedger();
    CoinLedger(const CoinLedger&) = delete;
    CoinLedger& operator=(const CoinLedger&) = delete;

    double Total(CoinSource source) const { return totals_[static_cast<size_t>(source)]; }
    // Everything paid in, by every source but purchases (and untagged changes).
    double Earned() const;
    // What purchases took, as a positive amount.
    double Spent() const { return -Total(CoinSource::Purchase); }
    // Changes no caller tagged; a complete ledger has none.
    double Untagged() const { return Total(CoinSource::Other); }
    int purchases() const { return purchases_; }

  private:
    void Add(double change, CoinSource source);

    std::array<double, 9> totals_{};
    int purchases_ = 0;
};

}  // namespace quillow
