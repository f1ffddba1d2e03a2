#pragma once

#include <string>

#include "core/AmountView.h"
#include "core/UpdateData.h"
#include "platform/Component.h"

namespace quillow {

class Button;
class GameObject;
class Image;
class QuillowTutorial;
class Text;

// One upgrade control: shows the next price (or "MAX") and "LVL n", looks affordable or not, and
// buys one level. It finds its track by its object's name, which is the track key.
class UIUpdateBehavior : public Behaviour<UIUpdateBehavior>, public AmountView {
  public:
    // The control's sprite states; only the pressed one ever changes.
    struct SpriteState {
        std::string highlightedSprite;
        std::string pressedSprite;
        std::string disabledSprite;
    };

    double CurrentCostUpdate = 0.0;
    Text* currentLvl = nullptr;
    Text* cost = nullptr;
    // What the next level gives, under the track's name; empty once the track is complete.
    Text* nextGain = nullptr;
    // The words of `nextGain`, with "{}" where the next level's gain goes ("+{} WORKER").
    std::string gainFormat;
    Button* updateButton = nullptr;
    QuillowTutorial* quillowTutorial = nullptr;
    UpdateData::Update* updateData = nullptr;
    SpriteState st;
    // Shown over the control's face while its track is at the top level, so that "MAX" never
    // looks like a price the player cannot pay; the face underneath keeps the look that refuses a
    // purchase.
    GameObject* maxLook = nullptr;

    void UIUpdateData();
    void SetStateButton();
    void ChangeUpdate();
    void UIChangeButtonActive();
    void UIChangeButtonInActive();
    int GetCurrentLevel() const { return updateData->CurrentUpdate; }
    // `format` with "{}" replaced by what the track's value rises by at its next level, in the
    // player's notation; empty at the top level, where nothing more is to be had.
    static std::string NextGainCaption(const UpdateData::Update& track, const std::string& format);

    void Start() override;
    void ShowAmounts() override;

  private:
    void Bind();
    void ShowNextGain();
    void ApplyLook(const std::string& sprite, const std::string& pressed);
    Image* ButtonImage() const;
};

}  // namespace quillow
