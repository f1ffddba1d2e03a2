#pragma once

#include <string>

namespace quillow {

class GameSession;

// Lets a strategy play a running session for `seconds` of game time, through the same input and
// on the same terms as in `quillow simulate`: the script's `play` command. Throws
// std::invalid_argument for an unknown strategy.
void PlayStrategy(GameSession& session, const std::string& strategy, double seconds, bool videos);

}  // namespace quillow
