/*
 * Plays a visit as a chain of callbacks in which each step starts the next. The heart's tween ends
 * in HeartFull, which pays and starts the walk out; the end of that walk schedules MoveBack, and
 * the end of the walk back frees the figure. The amount and direction are kept in members that
 * later steps still read, so a new visit must not start before the phase is Idle again.
 */
#include "farm/Visitor.h"

#include <string>

#include "core/CoinSource.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "feedback/AnimationCoinUp.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

constexpr float kWalkDistance = 70.0f;
constexpr float kWalkSeconds = 0.5f;
constexpr float kAwaySeconds = 5.0f;

}  // namespace

const char* PhaseName(Visitor::Phase phase) {
    switch (phase) {
        case Visitor::Phase::Idle:
            return "Idle";
        case Visitor::Phase::Filling:
            return "Filling";
        case Visitor::Phase::WalkingOut:
            return "WalkingOut";
        case Visitor::Phase::Away:
            return "Away";
        case Visitor::Phase::WalkingBack:
            return "WalkingBack";
    }
    // Reached only by a value that matches no enumerator.
    return "Idle";
}

void Visitor::RemapReferences(const CloneMap& map) {
    map.Remap(heart);
}

void Visitor::StartAnimationClient(float time, double profit, Vec2 direction) {
    directionVisitor = direction;
    getProfit = profit;
    phase_ = Phase::Filling;
    Tweens().FillAmount(heart, 1.0f, time)->OnComplete([this] { HeartFull(); });
}

void Visitor::HeartFull() {
    GameManager* game = GameManager::In;
    if (game != nullptr && game->AnimationPrefabCoinUp != nullptr) {
        GameObject* label = engine().Instantiate(*game->AnimationPrefabCoinUp, gameObject->parent(),
                                                 heart->gameObject->position());
        label->localRotation = 0.0f;
        if (auto* coinUp = label->GetComponent<AnimationCoinUp>();
            coinUp != nullptr && coinUp->TextIncome != nullptr) {
            std::string text = "+";
            text += NumberSystem::Output(getProfit);
            coinUp->TextIncome->text = std::move(text);
            // The amount is paid unboosted, so the label shows no multiplier.
            coinUp->textValueCoinX3 = nullptr;
        }
    }
    {
        const CoinSourceScope source(CoinSource::Visitors);
        Income::In->ChangeCoins(getProfit);
    }
    Lvl::In->IncreaseExpLvl(getProfit);
    // Emptied here so that the next visit's tween has the whole heart to fill.
    heart->fillAmount = 0.0f;

    phase_ = Phase::WalkingOut;
    // The negative x scale mirrors the figure for the way out, and MoveBack turns it round again.
    gameObject->localScale = {-1.0f, 1.0f};
    SequencePtr walk = Tweens().NewSequence(gameObject);
    walk->Append(Tweens().LocalMove(
        gameObject, gameObject->localPosition + directionVisitor * kWalkDistance, kWalkSeconds));
    walk->AppendCallback([this] {
        phase_ = Phase::Away;
        // From payment to Idle takes about 6 seconds: half a second out, 5 away and half a second
        // back.
        Invoke("MoveBack", kAwaySeconds, [this] { MoveBack(); });
    });
}

void Visitor::MoveBack() {
    phase_ = Phase::WalkingBack;
    gameObject->localScale = {1.0f, 1.0f};
    SequencePtr walk = Tweens().NewSequence(gameObject);
    // Subtracts the same vector that HeartFull added, so the figure returns to its place as long
    // as directionVisitor has not changed in between.
    walk->Append(Tweens().LocalMove(
        gameObject, gameObject->localPosition - directionVisitor * kWalkDistance, kWalkSeconds));
    walk->AppendCallback([this] {
        phase_ = Phase::Idle;
        // Both marks are released together, because VisitorQueue starts a visit only when Closed
        // is false and the phase is Idle.
        Closed = false;
    });
}

}  // namespace quillow
