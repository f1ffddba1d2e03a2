#pragma once

#include <string>
#include <vector>

#include "boosters/BoosterType.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class GameObject;
class Image;
class Text;

// The banner that slides across the screen when a booster starts: 0.5 s in, 1 s at rest with rays
// behind the icon, 0.5 s out.
class InfoAnimationBooster : public Behaviour<InfoAnimationBooster> {
  public:
    // The look of the banner for one booster type.
    struct TypeBooster {
        std::string textLeft;
        std::string imageBooster;
        Color backgound;
    };

    static inline InfoAnimationBooster* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    Text* textLeft = nullptr;
    Text* textRight = nullptr;
    GameObject* iconBooster = nullptr;
    GameObject* ray = nullptr;
    Image* Background = nullptr;
    GameObject* textLeftAnim = nullptr;
    GameObject* textRightAnim = nullptr;
    // Indexed by BoosterType value.
    std::vector<TypeBooster> typeBooster;

    void LaunchAnimationInfoBooster(BoosterType boosterType);
    void Finish();
    void AnimFlyTextAbroad();
    void Finish2();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace quillow
