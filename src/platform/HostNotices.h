#pragma once

#include <string>
#include <vector>

namespace quillow {

class ImmediateGui;

// Lines the host itself puts over the game for the player, whatever scene is loaded: a save that
// cannot be written, a damaged save that was moved aside. Each has an id, so one that changes
// replaces itself instead of piling up.
class HostNotices {
  public:
    // Shows `text` under `id` from `now` for `seconds` of running time, or, with seconds <= 0,
    // until Hide(id).
    void Show(const std::string& id, std::string text, double now, double seconds = 0.0);
    void Hide(const std::string& id);
    // The texts shown at `now`, in the order they were first shown.
    std::vector<std::string> Visible(double now) const;
    // Lays the visible notices out as centred lines under the top bar.
    void AddLabels(ImmediateGui& gui, double now) const;

  private:
    struct Notice {
        std::string id;
        std::string text;
        double until = 0.0;  // < 0: until hidden
    };
    std::vector<Notice> notices_;
};

}  // namespace quillow
