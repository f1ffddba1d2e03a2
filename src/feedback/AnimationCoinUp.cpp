#include "feedback/AnimationCoinUp.h"

#include <vector>

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void AnimationCoinUp::RemapReferences(const CloneMap& map) {
    map.Remap(TextIncome);
    map.Remap(ImageCoin);
    map.Remap(textValueCoin);
    map.Remap(textValueCoinX3);
}

void AnimationCoinUp::Start() {
    pointUp = gameObject->localPosition + Vec2{0.0f, riseDistance};
    StartRoutine(Animate());
}

void AnimationCoinUp::Destroy() {
    engine().Destroy(gameObject);
}

Routine AnimationCoinUp::Animate() {
    if (ImageCoin != nullptr) {
        ImageCoin->SetEnabled(true);
    }
    if (textValueCoin != nullptr) {
        textValueCoin->SetEnabled(true);
    }
    const double boost = GameManager::In != nullptr ? GameManager::In->ProfitBoost : 1.0;
    if (boost > 1.0 && textValueCoinX3 != nullptr) {
        std::string text = "x";
        text += NumberSystem::GeneralFormat(boost);
        textValueCoinX3->text = std::move(text);
        textValueCoinX3->SetEnabled(true);
    }
    while (!(gameObject->localPosition == pointUp)) {
        gameObject->localPosition =
            MoveTowards(gameObject->localPosition, pointUp, Time().deltaTime * boxSpeedMove);
        co_await WaitForSeconds(0.001);
    }
    co_await WaitForSeconds(0.4);
    std::vector<GameObject*> parts;
    for (const auto& child : gameObject->children()) {
        child->ForEachInTree([&parts](GameObject& part) {
            if (part.activeInHierarchy()) {
                parts.push_back(&part);
            }
        });
    }
    for (GameObject* part : parts) {
        StartRoutine(Fade(part));
    }
    Invoke("Destroy", 1.6f, [this] { Destroy(); });
}

Routine AnimationCoinUp::Fade(GameObject* part) {
    Image* image = part->GetComponent<Image>();
    Text* text = image == nullptr ? part->GetComponent<Text>() : nullptr;
    if (image == nullptr && (text == nullptr || part->GetComponent<ParticleSystem>() != nullptr)) {
        co_return;
    }
    for (float a = 1.0f; a > 0.0f; a -= 0.05f) {
        if (image != nullptr) {
            image->color = Color{1.0f, 1.0f, 1.0f, a};
        } else {
            text->color.a = a;
        }
        co_await WaitForSeconds(0.001);
    }
}

}  // namespace quillow
