#pragma once

#include "platform/Component.h"

namespace quillow {

class Button;
class Image;

// A panel that fades out when closed and then restores itself for the next opening.
class RewardPrestigePanel : public Behaviour<RewardPrestigePanel> {
  public:
    // The dimmed background; its children are the panel's texts and images.
    Image* panelReward = nullptr;
    // Showing and hiding its object opens and closes the panel.
    Button* buttonClosePanelReward = nullptr;

    void OpenRewardPanel();
    void CallAnimationClose();
    void StartInicState();
    // The last fade of the background ends after the reset has set its colour, so it is set again.
    void FixColorPanelReward();
};

}  // namespace quillow
