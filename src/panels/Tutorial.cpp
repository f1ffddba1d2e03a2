/*
 * Moves the guide along a chain: finishing a step hides its message object, adds 1 to the step,
 * stores it and applies what the new step needs. Start enters that chain at its last step.
 */
#include "panels/Tutorial.h"

#include "core/GameManager.h"
#include "core/Lvl.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"

namespace quillow {

GameObject* Tutorial::StepObject() const {
    // A negative step turns into a huge index here, so the one comparison covers both ends.
    const auto index = static_cast<size_t>(CurrentStep);
    return index < objectStep.size() ? objectStep[index] : nullptr;
}

void Tutorial::Start() {
    (void)platform().prefs->GetInt("TutorialStep");
    CurrentStep = Step::FinishTutorial;
    CheckStateGameDependTutorial();
    Finished = CurrentStep == Step::FinishTutorial;
    // Level 1 is left out to match SaveManager, which prepares no offline earnings at that level.
    if (CurrentStep == Step::FinishTutorial && OpenPanelEarnings &&
        GameManager::currentIndexWorld == 0 && Lvl::In != nullptr && Lvl::In->CurrentLvl >= 2 &&
        GameManager::In != nullptr && GameManager::In->panelOfflineEarnings != nullptr) {
        GameManager::In->panelOfflineEarnings->SetActive(true);
    }
}

void Tutorial::CheckStateGameDependTutorial() {
    if (CurrentStep != Step::Welcome) {
        engine().time().timeScale = 1.0f;
    }
    if (CurrentStep == Step::Welcome || CurrentStep == Step::WaitWorkerThrowFirstItem) {
        LaunchStep();
    }
    if (CurrentStep == Step::ClickWorker) {
        // LaunchStep looks up CurrentStep when the two seconds are over, not now.
        Invoke("LaunchStep", 2.0f, [this] { LaunchStep(); });
    }
}

void Tutorial::LaunchStep() {
    if (GameObject* step = StepObject()) {
        step->SetActive(true);
    }
}

void Tutorial::CheckFinishStep() {
    GameObject* step = StepObject();
    // Only a step that is showing can be finished, so a repeated call cannot skip ahead.
    if (step == nullptr || !step->activeInHierarchy()) {
        return;
    }
    step->SetActive(false);
    CurrentStep = static_cast<Step>(static_cast<int32_t>(CurrentStep) + 1);
    Finished = CurrentStep == Step::FinishTutorial;
    platform().prefs->SetInt("TutorialStep", static_cast<int32_t>(CurrentStep));
    CheckStateGameDependTutorial();
}

void Tutorial::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
