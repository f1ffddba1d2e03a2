/*
 * Plays the banner as a chain of timed steps: the launch sets the look and slides the texts in,
 * Finish shows the ray and waits, AnimFlyTextAbroad sends it all away, and Finish2 hides the
 * banner. The tweens of a step share one length, so just the left text's tween carries the
 * callback to the next step.
 */
#include "boosters/InfoAnimationBooster.h"

#include <stdexcept>

#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace quillow {

void InfoAnimationBooster::Awake() {
    In = this;
    if (textLeft != nullptr) {
        textLeftAnim = textLeft->gameObject;
    }
    if (textRight != nullptr) {
        textRightAnim = textRight->gameObject;
    }
}

void InfoAnimationBooster::LaunchAnimationInfoBooster(BoosterType boosterType) {
    const auto index = static_cast<size_t>(boosterType);
    // Checked before the banner is touched. With two entries, indexes 0 and 1 pass and 2 throws.
    if (index >= typeBooster.size()) {
        throw std::logic_error("scene set-up: \"" + gameObject->Path() + "\" has no banner for " +
                               std::string(BoosterTypeName(boosterType)));
    }
    const TypeBooster& look = typeBooster[index];
    textLeft->text = look.textLeft;
    if (auto* icon = iconBooster->GetComponent<Image>()) {
        icon->sprite = look.imageBooster;
    }
    Background->color = look.backgound;
    Background->gameObject->SetActive(true);

    TweenManager& tweens = Tweens();
    // Only x changes; passing the current y back keeps the text on its row.
    tweens.LocalMove(textLeftAnim, {-70.0f, textLeftAnim->localPosition.y}, 0.5f)
        ->OnComplete([this] { Finish(); });
    tweens.LocalMove(textRightAnim, {-70.0f, textRightAnim->localPosition.y}, 0.5f);
    tweens.Scale(iconBooster, 1.0f, 0.5f);
}

void InfoAnimationBooster::Finish() {
    ray->SetActive(true);
    Invoke("AnimFlyTextAbroad", 1.0f, [this] { AnimFlyTextAbroad(); });
}

void InfoAnimationBooster::AnimFlyTextAbroad() {
    TweenManager& tweens = Tweens();
    // The scales go first: tweens ending on the same frame step in the order they were made, and
    // Finish2's reset of the ray's scale must come after the ray's own last step.
    tweens.Scale(iconBooster, 0.0f, 0.5f);
    tweens.Scale(ray, 0.0f, 0.5f);
    tweens.LocalMove(textLeftAnim, {-400.0f, textLeftAnim->localPosition.y}, 0.5f)
        ->OnComplete([this] { Finish2(); });
    tweens.LocalMove(textRightAnim, {400.0f, textRightAnim->localPosition.y}, 0.5f);
}

void InfoAnimationBooster::Finish2() {
    ray->SetActive(false);
    // AnimFlyTextAbroad shrank the ray to 0 and the launch does not scale it, so without this it
    // would stay invisible in the next run. The icon needs no reset because the launch tweens it
    // back to 1.
    ray->localScale = {1.0f, 1.0f};
    Background->gameObject->SetActive(false);
}

void InfoAnimationBooster::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
