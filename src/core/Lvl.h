#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace quillow {

class Button;
class GameObject;
class Image;
class Text;

// The player's level in this world and the experience bar. A full bar arms the level-up, which
// happens as soon as no panel is open and opens the bonus panel. Every change of the level or the
// experience goes to the store at once, to be committed with its frame.
//
// Its tables are built at its creation, which must come before the game root's, since loading
// the saved game fills the bar from them.
class Lvl : public Behaviour<Lvl> {
  public:
    // Published by the game root.
    static inline Lvl* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    int CurrentLvl = 1;
    double CurrentExp = 0.0;
    int maxLvl = 30;
    std::vector<double> expUpLvl;
    std::vector<double> bonusCoins;
    double multiplierCoins = 240.0;
    double multiplierExp = 1000.0;
    int additionalNumber = 0;
    bool canPlaySound = false;
    GameObject* PanelBonusLvlUp = nullptr;
    Text* textLvl = nullptr;
    Image* barExp = nullptr;
    Button* lvlUp = nullptr;
    Button* lvlUp2 = nullptr;
    std::string imageActiveUpLvl;
    std::string imageInActiveUpLvl;
    std::string basicSprite;

    void IncreaseExpLvl(double exp);
    void LvlUp();
    void LoadDataLvl(int lvl, double exp);
    // Raises the level by `lvl` at once, capped at the top, with the final level's bonus only.
    void SetLvl(int lvl);
    void CheckActiveButtonUpLvl();
    void CheckFinishOpenPanels();

    void Awake() override;
    void OnDestroy() override;

  private:
    Routine BarAnimation();
    Image* LvlUpImage() const;
    // A level or experience gained with no coin change after it would otherwise wait for the
    // next one to reach the store.
    void StoreLevel();
    void SetLevelText();
    void SetFill(float value);
};

}  // namespace quillow
