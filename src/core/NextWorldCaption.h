#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace quillow {

class Lvl;
class Text;
class UIChoiceFactory;

// The caption under the level bar that names the world this world's level opens and the level
// it opens at ("WINTER AT LEVEL 10"), so that the next goal is always in sight; it is gone once
// that world is open, and the last world has none.
class NextWorldCaption : public Behaviour<NextWorldCaption> {
  public:
    Text* label = nullptr;
    Lvl* lvl = nullptr;
    // Its required levels are the ones that open the worlds.
    UIChoiceFactory* chooser = nullptr;
    int world = 0;
    // Every world's name, by index.
    std::vector<std::string> worldNames;
    // "{world}" and "{level}" are filled in.
    std::string format = "{world} AT LEVEL {level}";

    // The caption at the current level of world `world`; empty when it has nothing to say.
    std::string Caption() const;

    void Start() override;
    void Update() override;

  private:
    void Show();
    int shownLevel_ = -1;
};

}  // namespace quillow
