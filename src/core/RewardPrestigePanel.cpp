/*
 * Opens the panel by activating the close button's object, and closes it with a one-second fade of
 * the whole panel tree. A delayed call then hides that object and puts the colours back for the
 * next opening.
 */
#include "core/RewardPrestigePanel.h"

#include <stdexcept>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

namespace {
const Color kPanelDim{0.0f, 0.0f, 0.0f, 0.713f};

// An object with both an Image and a Text has only its Image faded.
void FadeTree(TweenManager& tweens, GameObject& root, bool includeRoot, float alpha,
              float seconds) {
    root.ForEachInTree([&](GameObject& part) {
        if (!includeRoot && &part == &root) {
            return;
        }
        if (Image* image = part.GetComponent<Image>()) {
            tweens.Fade(image, alpha, seconds);
        } else if (Text* text = part.GetComponent<Text>()) {
            tweens.Fade(text, alpha, seconds);
        }
    });
}
}  // namespace

void RewardPrestigePanel::OpenRewardPanel() {
    if (buttonClosePanelReward == nullptr || panelReward == nullptr) {
        throw std::logic_error("scene set-up: prestige panel \"" + gameObject->Path() +
                               "\" needs buttonClosePanelReward and panelReward");
    }
    buttonClosePanelReward->gameObject->SetActive(true);
}

void RewardPrestigePanel::CallAnimationClose() {
    // Stops a second press from starting another fade and reset; StartInicState lifts the block.
    buttonClosePanelReward->interactable = false;
    FadeTree(Tweens(), *panelReward->gameObject, true, 0.0f, 1.0f);
    Invoke("StartInicState", 1.0f, [this] { StartInicState(); });
}

void RewardPrestigePanel::StartInicState() {
    buttonClosePanelReward->gameObject->SetActive(false);
    panelReward->color = kPanelDim;
    // Zero seconds, because this is a restore. The root is left out: its resting alpha is 0.713,
    // and fading it to 1 would make the dim background opaque.
    FadeTree(Tweens(), *panelReward->gameObject, false, 1.0f, 0.0f);
    Invoke("FixColorPanelReward", 1.0f, [this] { FixColorPanelReward(); });
    buttonClosePanelReward->interactable = true;
    if (Image* image = buttonClosePanelReward->gameObject->GetComponent<Image>()) {
        image->raycastTarget = true;
    }
}

void RewardPrestigePanel::FixColorPanelReward() {
    panelReward->color = kPanelDim;
}

}  // namespace quillow
