#pragma once

#include <functional>

namespace quillow {

// Who paid a coin change. The game's own logic never reads it; a designer's ledger does.
enum class CoinSource {
    Other,
    Crops,
    Workers,
    Visitors,
    Banker,
    Bonuses,
    Videos,
    Offline,
    Purchase
};

// Tags every coin change made while it lives with `source`; nested scopes restore the outer one.
class CoinSourceScope {
  public:
    explicit CoinSourceScope(CoinSource source);
    ~CoinSourceScope();
    CoinSourceScope(const CoinSourceScope&) = delete;
    CoinSourceScope& operator=(const CoinSourceScope&) = delete;

    static CoinSource Current() { return current_; }

  private:
    static inline CoinSource current_ = CoinSource::Other;
    CoinSource previous_;
};

// Told of every applied change of the balance with its source. Outlives scene loads and the
// statics reset of a restart, so a ledger set before the cold start sees every world.
struct CoinWatch {
    static inline std::function<void(double change, CoinSource source)> listener;
};

}  // namespace quillow
