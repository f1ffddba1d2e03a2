#pragma once

#include <functional>
#include <vector>

#include "platform/Math.h"

namespace quillow {

class GameObject;
class Input;

// A player's finger on the screen: taps and swipes queued into the engine's own input dispatch,
// exactly as the window's pointer would deliver them, and time passing while it moves. Nothing
// else reaches the game from a strategy.
class PlayerHands {
  public:
    struct Driver {
        // Runs one frame of the game; false once the simulated time is used up.
        std::function<bool()> frame;
        // Called before and after each gesture (a wait included), so the simulator can check
        // that nothing but the gestures' own frames touched the game.
        std::function<void()> beforeGesture;
        std::function<void()> afterGesture;
    };

    // Finger speed of a swipe, in canvas units a second: a row of ten cells in about a third of
    // a second, as a brisk thumb moves.
    static constexpr float kSwipeSpeed = 2600.0f;

    PlayerHands(Input& input, float frameSeconds, Driver driver);

    // Each returns false when the simulated time ran out during or before it.
    bool Tap(const GameObject& object);
    // The finger goes down on the first point, follows the path at kSwipeSpeed, and comes up on
    // the last.
    bool Swipe(const std::vector<Vec2>& path);
    bool Wait(double seconds);

    bool finished() const { return finished_; }

  private:
    bool Frame();
    // Ends a gesture: tells the driver, and whether there is time left.
    bool Done();

    Input& input_;
    float frameSeconds_;
    Driver driver_;
    bool finished_ = false;
};

}  // namespace quillow
