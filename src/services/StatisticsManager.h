#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace quillow {

class Text;

// The player's lifetime counters, added to by name from anywhere in the game.
class StatisticsManager : public Behaviour<StatisticsManager> {
  public:
    struct Entry {
        enum class View : int32_t { Int = 0, Currency = 1, Seconds = 2 };
        std::string Name;
        double Value = 0.0;
        View view = View::Int;
        quillow::Text* Text = nullptr;
    };

    static inline StatisticsManager* Instance = nullptr;
    static void ResetStatics() { Instance = nullptr; }

    std::vector<Entry> Entries;

    // Adds to the first counter of that exact name; an unknown name is ignored.
    void Increase(const std::string& entryName, double value);
    // The counter's value, or 0 for an unknown name.
    double ValueOf(const std::string& entryName) const;

    void Awake() override { Instance = this; }
    void OnDestroy() override;
};

}  // namespace quillow
