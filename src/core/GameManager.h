#pragma once

#include <array>
#include <string>

#include "platform/Component.h"

namespace quillow {

class GameData;
class GameObject;
class Income;
class Lvl;
class MoveToCoinsTopPanel;
class RateMe;
class SetupWorld;
class SoundManager;
class StatisticsScreen;
class Text;
class TimeBoostOffline;
class Tutorial;
class UIManager;

// The root of a world scene: the game state record and the scene's shared parts. Its creation step
// publishes the shared instances and runs the start-up chain (tracks, saved game, crops, workers).
class GameManager : public Behaviour<GameManager> {
  public:
    static inline GameManager* In = nullptr;
    // The current world; it outlives scene loads and is 0 at every cold start.
    static inline int currentIndexWorld = 0;
    static void ResetStatics() {
        In = nullptr;
        currentIndexWorld = 0;
    }

    double coins = 0.0;
    double offlineEarningsOneSecond = 0.0;
    float SpeedBoost = 1.0f;
    float GrowBoost = 1.0f;
    double ProfitBoost = 2.0;
    // Minutes of time away that earn offline income; raised while offline boost time remains.
    int OfflineTime = 600;

    // --- scene references, set when the scene is built ---
    Tutorial* tutorial = nullptr;
    RateMe* rateMeScript = nullptr;
    Lvl* lvScript = nullptr;
    SoundManager* soundManager = nullptr;
    UIManager* uiManager = nullptr;
    ::quillow::GameData* GameData = nullptr;
    ::quillow::SetupWorld* SetupWorld = nullptr;
    StatisticsScreen* statisticsScreen = nullptr;
    TimeBoostOffline* timeBoostOffline = nullptr;
    Income* income = nullptr;
    MoveToCoinsTopPanel* rewardPanel = nullptr;
    GameObject* panelOfflineEarnings = nullptr;
    GameObject* panelDron = nullptr;
    Text* TextOfflineTime = nullptr;
    GameObject* canvas = nullptr;
    std::array<GameObject*, 2> PrefabsWorkers{};
    GameObject* AnimationPrefabCoinUp = nullptr;
    GameObject* plusOnePrefab = nullptr;
    std::string basicSpriteHudUpgrade;
    std::string basicPressedSpriteHudUpgrade;
    std::string notCoinsSpriteHudUpgrade;
    std::string pressedNotCoinsSpriteHudUpgrade;
    std::string prestigeSpriteHudUpgrade;

    // Bound to a control: completes the guide's ByFloor step when it is current, then saves.
    void FinishSetuByFloor();
    // Bound to a control: asks the host to quit.
    void ExitGame();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace quillow
