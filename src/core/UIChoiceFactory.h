#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/AmountView.h"
#include "platform/Component.h"

namespace quillow {

class Image;
class PrefStore;
class Text;

// The text with the first `slot` in it (such as "{level}") replaced by `value`: the chooser's and
// the level bar's scene texts name the places their numbers and names go.
std::string FillSlot(std::string text, const std::string& slot, const std::string& value);

// The world chooser panel: each world's stored balance, and the controls of the later worlds,
// open once the world before has reached its required level. It refreshes itself each time it is
// shown; openness is worked out afresh from the stored levels and never stored.
//
// Per-world lists have one entry per world; per-unlock lists one per world that can be opened,
// entry i describing world i + 1.
class UIChoiceFactory : public Behaviour<UIChoiceFactory>, public AmountView {
  public:
    std::vector<Text*> textsCoins;
    std::vector<Image*> openWordButtons;
    std::string openStateButton;
    std::string closeStateButton;
    std::vector<Text*> textNameWorld;
    std::vector<std::string> nameWorld{"WINTER", "AUTUMN"};
    std::vector<Image*> imageCoinsWorld;
    std::vector<Text*> textLock;
    // Per unlock: the level of the world before against the one that opens world i + 1, shown
    // while it is closed.
    std::vector<Text*> textProgress;
    // The words of `textProgress`: "{level}" and "{required}" are filled in.
    std::string progressFormat = "LEVEL {level} / {required}";
    std::vector<Image*> imageHouseForOpen;
    std::vector<std::string> spriteHouseOpenWorld;
    // Level needed in world 0 to open world 1; world 2 needs twice this in world 1.
    int requestOpenWorld = 10;
    std::array<double, 3> coins{};
    std::array<int, 3> worldLevels{};

    // The stored level and balance of every world into `worldLevels` and `coins`; missing or
    // unreadable values read as 0.
    void ReadStoredWorlds(const PrefStore& prefs);
    // Whether world `i` + 1 opens, from the levels last read.
    bool IsOpen(int i) const;
    // The level world `i` must reach to open world `i` + 1; 0 when nothing comes after it.
    int RequiredLevel(int i) const;
    // `progressFormat` for world `i` + 1, from the levels last read.
    std::string ProgressText(int i) const;

    void OnEnable() override;
    void ShowAmounts() override;

  private:
    void Refresh();
};

}  // namespace quillow
