#include "farm/BehaviorBanker.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/CoinSource.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/NumberSystem.h"
#include "feedback/AnimationCoinUp.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

// The host's vector equality: equal within a squared distance of 1e-10.
bool Equal(Vec2 a, Vec2 b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y < 1e-10f;
}

}  // namespace

int BehaviorBanker::stage() const {
    if (halfUp) {
        return 1;
    }
    if (right) {
        return 2;
    }
    if (downHalf1) {
        return 3;
    }
    if (downHalf2) {
        return 4;
    }
    return 5;
}

void BehaviorBanker::Face(Vec2 target) {
    const Vec2 d = target - gameObject->localPosition;
    const float degrees = std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>;
    gameObject->localRotation = degrees - 90.0f;
}

void BehaviorBanker::MoveToward(Vec2 target) {
    gameObject->localPosition =
        MoveTowards(gameObject->localPosition, target, Time().deltaTime * Speed);
}

void BehaviorBanker::Pay() {
    GameManager* game = GameManager::In;
    if (game != nullptr && game->AnimationPrefabCoinUp != nullptr) {
        GameObject* parent = gameObject->parent();
        GameObject* label = engine().Instantiate(*game->AnimationPrefabCoinUp, parent);
        // The route's container may be stretched to fit the farm; the label keeps its own size,
        // stands beside the banker and rises in canvas units however the route is stretched.
        Vec2 unstretch{1.0f, 1.0f};
        if (parent != nullptr && parent->localScale.x != 0.0f && parent->localScale.y != 0.0f) {
            unstretch = {1.0f / parent->localScale.x, 1.0f / parent->localScale.y};
        }
        label->localScale = unstretch;
        const float turn = gameObject->localRotation * std::numbers::pi_v<float> / 180.0f;
        const Vec2 beside{kLabelPosition.x * std::cos(turn) - kLabelPosition.y * std::sin(turn),
                          kLabelPosition.x * std::sin(turn) + kLabelPosition.y * std::cos(turn)};
        label->localPosition =
            gameObject->localPosition + Vec2{beside.x * unstretch.x, beside.y * unstretch.y};
        auto* coinUp = label->GetComponent<AnimationCoinUp>();
        if (coinUp != nullptr) {
            coinUp->riseDistance *= unstretch.y;
            coinUp->boxSpeedMove *= unstretch.y;
        }
        if (coinUp != nullptr && coinUp->TextIncome != nullptr) {
            std::string text = "+";
            text += NumberSystem::Output(Profit);
            coinUp->TextIncome->text = std::move(text);
            // The amount is paid unboosted, so the label shows no multiplier.
            coinUp->textValueCoinX3 = nullptr;
        }
    }
    {
        const CoinSourceScope source(CoinSource::Banker);
        Income::In->ChangeCoins(Profit);
    }
    ++laps;
}

// Each arrival counts only while its own leg is being walked: a banker standing still on the pay
// point (a zero speed or a stopped clock) pays once, not every frame.
void BehaviorBanker::Update() {
    const Vec2 w1 = points.at(0), w2 = points.at(1), w3 = points.at(2), w4 = points.at(3),
               w5 = points.at(4);
    if (halfUp) {
        MoveToward(w1);
    }
    if (halfUp && Equal(gameObject->localPosition, w1)) {
        Face(w2);
        halfUp = false;
        right = true;
    }
    if (right) {
        MoveToward(w2);
    }
    if (right && Equal(gameObject->localPosition, w2)) {
        Face(w3);
        right = false;
        downHalf1 = true;
    }
    if (downHalf1) {
        MoveToward(w3);
    }
    if (downHalf1 && Equal(gameObject->localPosition, w3)) {
        Pay();
        Face(w4);
        downHalf1 = false;
        downHalf2 = true;
    }
    if (downHalf2) {
        MoveToward(w4);
    }
    if (downHalf2 && Equal(gameObject->localPosition, w4)) {
        Face(w5);
        downHalf2 = false;
        left = true;
    }
    if (left) {
        MoveToward(w5);
    }
    if (left && Equal(gameObject->localPosition, w5)) {
        Face(w1);
        left = false;
        halfUp = true;
    }
}

}  // namespace quillow
