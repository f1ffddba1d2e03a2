/*
 * Adds up balance changes by source through the game's single coin listener, which is held from
 * construction to destruction.
 */
#include "sim/CoinLedger.h"

#include <stdexcept>

namespace quillow {

const char* CoinLedger::Name(CoinSource source) {
    switch (source) {
        case CoinSource::Crops:
            return "crops";
        case CoinSource::Workers:
            return "workers";
        case CoinSource::Visitors:
            return "visitors";
        case CoinSource::Banker:
            return "banker";
        case CoinSource::Bonuses:
            return "bonuses";
        case CoinSource::Videos:
            return "videos";
        case CoinSource::Offline:
            return "offline";
        case CoinSource::Purchase:
            return "purchases";
        case CoinSource::Other:
            break;
    }
    return "other";
}

CoinLedger::CoinLedger() {
    // Taking over an occupied listener would silently cut off the other ledger, so a second one
    // fails here.
    if (CoinWatch::listener) {
        throw std::logic_error("another coin ledger is already listening");
    }
    // The listener holds this object's address, which is why the ledger cannot be copied and the
    // destructor must clear it.
    CoinWatch::listener = [this](double change, CoinSource source) { Add(change, source); };
}

CoinLedger::~CoinLedger() {
    CoinWatch::listener = nullptr;
}

double CoinLedger::Earned() const {
    double sum = 0.0;
    for (CoinSource source : kEarning) {
        sum += Total(source);
    }
    return sum;
}

void CoinLedger::Add(double change, CoinSource source) {
    // The source's number is the index, so it must stay below the nine slots of the array.
    totals_[static_cast<size_t>(source)] += change;
    // Counts changes, whatever their amount.
    if (source == CoinSource::Purchase) {
        ++purchases_;
    }
}

}  // namespace quillow
