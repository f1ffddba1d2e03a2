#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillow {

class PlayerHands;
class PlayerView;

// A way of playing. The simulator gives it a turn every TurnSeconds() of play; in its turn it
// looks at the view and acts only through the hands (taps and swipes), as a player would. To add
// one, derive from this and list it in MakeStrategy.
class Strategy {
  public:
    struct Options {
        // Watch every video the game offers (level-up, drone, offline earnings, boosters).
        bool videos = false;
        // Seconds of play a watched video keeps the player's hands busy.
        double videoSeconds = 30.0;
    };

    virtual ~Strategy() = default;
    virtual double TurnSeconds() const = 0;
    virtual void Play(const PlayerView& view, PlayerHands& hands) = 0;
};

// The strategy of that name, or null when there is none.
std::unique_ptr<Strategy> MakeStrategy(std::string_view name, const Strategy::Options& options);
// Every name MakeStrategy knows, in the order --help lists them.
const std::vector<std::string>& StrategyNames();

}  // namespace quillow
