#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace quillow {

class GameObject;
class Image;
class Text;

// The coin label that rises from where coins were earned, fades and removes itself.
class AnimationCoinUp : public Behaviour<AnimationCoinUp> {
  public:
    // Written by the creator: "+" and the formatted amount.
    Text* TextIncome = nullptr;
    Image* ImageCoin = nullptr;
    float boxSpeedMove = 100.0f;
    // How far the label rises, in its parent's units; a creator under a stretched parent shrinks
    // it.
    float riseDistance = 50.0f;
    Text* textValueCoin = nullptr;
    // The profit multiplier, shown while it is above 1.
    Text* textValueCoinX3 = nullptr;
    Vec2 pointUp;

    void Destroy();
    // Moves the label sideways, if need be, so that its coin and amount stay whole on the canvas:
    // a label over the field's edge column or a visitor at the screen's side would be cut off.
    void KeepOnCanvas();

    void Start() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine Animate();
    Routine Fade(GameObject* part);
};

}  // namespace quillow
