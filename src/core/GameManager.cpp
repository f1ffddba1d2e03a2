/*
 * Wires up a world scene: Awake checks the required parts, publishes them through static pointers
 * so that other code can reach them without a reference, and then starts the set-up chain. The
 * other methods finish a tutorial step and save, request quitting, and withdraw the published
 * instance.
 */
#include "core/GameManager.h"

#include <stdexcept>

#include "core/Income.h"
#include "core/Lvl.h"
#include "core/UpdateData.h"
#include "farm/GameData.h"
#include "panels/Tutorial.h"
#include "panels/UIManager.h"
#include "persistence/SaveManager.h"
#include "persistence/TimeBoostOffline.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "services/RateMe.h"
#include "services/SoundManager.h"
#include "services/StatisticsScreen.h"

namespace quillow {

namespace {
// Returns the pointer it checked, so check and assignment fit in one expression; a missing part
// stops Awake with an error naming the object's path and the field.
template <typename T>
T* Required(T* part, const char* field, const GameObject& root) {
    if (part == nullptr) {
        throw std::logic_error("scene set-up: \"" + root.Path() + "\" has no " + field);
    }
    return part;
}
}  // namespace

void GameManager::Awake() {
    In = this;
    TimeBoostOffline::In = Required(timeBoostOffline, "timeBoostOffline", *gameObject);
    UpdateData::In = Required(gameObject->GetComponent<UpdateData>(), "UpdateData", *gameObject);
    SaveManager::In = Required(gameObject->GetComponent<SaveManager>(), "SaveManager", *gameObject);
    Income::In = Required(income, "income", *gameObject);
    SoundManager::Instance = Required(soundManager, "soundManager", *gameObject);
    soundManager->Inicialization();
    Tutorial::In = Required(tutorial, "tutorial", *gameObject);
    RateMe::In = Required(rateMeScript, "rateMeScript", *gameObject);
    Lvl::In = Required(lvScript, "lvScript", *gameObject);
    UIManager::In = Required(uiManager, "uiManager", *gameObject);
    // Before :: the name GameData finds the class, since only types and namespaces count there; as
    // the argument it is this object's member.
    GameData::In = Required(GameData, "GameData", *gameObject);
    StatisticsScreen::In = Required(statisticsScreen, "statisticsScreen", *gameObject);
    StatisticsScreen* screen = statisticsScreen;
    screen->Invoke("UpdateData", 0.5f, [screen] { screen->UpdateData(); });
    // Runs last, when the static pointers above are set.
    UpdateData::In->BasicInit();
}

void GameManager::FinishSetuByFloor() {
    if (Tutorial::In != nullptr && !Tutorial::In->Finished &&
        Tutorial::In->CurrentStep == Step::ByFloor) {
        Tutorial::In->CheckFinishStep();
    }
    SaveManager::In->Save();
}

void GameManager::ExitGame() {
    platform().quitRequested = true;
}

void GameManager::OnDestroy() {
    // A newer instance that has already published itself keeps its place.
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
