/*
 * Queues panel animations as tween sequences on the engine that owns the given object's scene. A
 * missing label, scene or prefab raises std::logic_error before anything is cloned or queued.
 * Values needed in later frames are captured while the sequence is built, so the caller's
 * variables may change or go away afterwards.
 */
#include "feedback/GameAnims.h"

#include <stdexcept>
#include <string>

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

namespace {
// The operation's name goes into the exception text, so the failing animation can be told from the
// message.
Engine& EngineOf(const GameObject* object, const char* operation) {
    if (object == nullptr || object->scene() == nullptr) {
        throw std::logic_error(std::string(operation) + " needs an object of a loaded scene");
    }
    return object->scene()->engine();
}
}  // namespace

void GameAnims::moveLabelAnimation(const GameObject& templateObject, GameObject* parent,
                                   GameObject* gemBar, Vec2 startPos, Vec2 endPos, float time,
                                   std::function<void()> callback) {
    Engine& engine = EngineOf(parent, "moveLabelAnimation");
    GameObject* clone = engine.Instantiate(templateObject, parent);
    clone->localRotation = 0.0f;
    // Scale and position are set before the clone is activated, so it does not appear in the
    // template's pose.
    clone->localScale = {0.0f, 0.0f};
    clone->localPosition = startPos;
    clone->SetActive(true);

    TweenManager& tweens = engine.tweens();
    SequencePtr sequence = tweens.NewSequence(clone);
    sequence->Append(tweens.Scale(clone, 1.0f, 0.1f));
    sequence->Append(tweens.LocalMove(clone, endPos, time));
    sequence->Append(tweens.Scale(clone, 0.0f, 0.1f));
    if (gemBar != nullptr) {
        sequence->Append(tweens.PunchScale(gemBar, {0.2f, 0.2f}, 0.25f, 15, 1.0f));
    } else {
        // Without a bar to punch, a pause of the same length keeps the callback at the same
        // moment.
        sequence->AppendInterval(0.25f);
    }
    // The callback is moved into the step because the sequence outlives this call. It may be
    // empty, and calling an empty std::function would throw.
    sequence->AppendCallback([&engine, clone, callback = std::move(callback)] {
        engine.Destroy(clone);
        if (callback) {
            callback();
        }
    });
}

void GameAnims::lerpTextLabel(Text* textLabel, double oldValue, double newValue, float lerpValue,
                              std::function<void()> callback) {
    if (textLabel == nullptr) {
        throw std::logic_error("lerpTextLabel needs a text label");
    }
    Engine& engine = EngineOf(textLabel->gameObject, "lerpTextLabel");
    float dt = engine.time().deltaTime;
    // A stopped clock would never end the loop below; count in steps of a 60 Hz frame then.
    if (!(dt > 0.0f)) {
        dt = 1.0f / 60.0f;
    }
    TweenManager& tweens = engine.tweens();
    SequencePtr sequence = tweens.NewSequence(textLabel->gameObject);
    float s = 0.0f;
    // All steps are queued now with one fixed dt. From 100 to 200 with dt = 0.25 and lerpValue =
    // 1, the label reads 125, 150, 175, 200. A lerpValue of zero or less queues no steps, leaving
    // just the final one.
    while (s < lerpValue) {
        s += dt;
        const double v = static_cast<double>(s) * (newValue - oldValue) + oldValue;
        sequence->AppendInterval(dt);
        sequence->AppendCallback([textLabel, v] { textLabel->text = NumberSystem::Output(v); });
    }
    sequence->AppendInterval(dt);
    // Since s can pass 1 in the last step, the exact target is written once more: with dt = 0.3
    // the loop ends on 220, and this step sets 200.
    sequence->AppendCallback([textLabel, newValue, callback = std::move(callback)] {
        textLabel->text = NumberSystem::Output(newValue);
        if (callback) {
            callback();
        }
    });
}

// The factor is not clamped: 1.5 between 10 and 20 gives 25.
double GameAnims::lerp(double a, double b, float f) {
    return (b - a) * static_cast<double>(f) + a;
}

void GameAnims::DisplayPlusOneText(GameObject* button) {
    Engine& engine = EngineOf(button, "DisplayPlusOneText");
    const GameObject* prefab =
        GameManager::In != nullptr ? GameManager::In->plusOnePrefab : nullptr;
    if (prefab == nullptr) {
        throw std::logic_error("scene set-up: the game root has no plusOnePrefab");
    }
    GameObject* clone = engine.Instantiate(*prefab, button);
    clone->localScale = {1.0f, 1.0f};
    const Vec2 start{-107.49f, 25.755f};
    clone->localPosition = start;
    clone->SetActive(true);

    TweenManager& tweens = engine.tweens();
    SequencePtr sequence = tweens.NewSequence(clone);
    // Each rise is measured from the start height, not from the previous stop, so the label goes
    // up 10, settles to 9, then moves between 11 and 9.
    const float rises[5] = {10.0f, 9.0f, 11.0f, 9.0f, 11.0f};
    const float durations[5] = {0.25f, 0.1f, 0.1f, 0.1f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        sequence->Append(tweens.AnchorPos(clone, {start.x, start.y + rises[i]}, durations[i]));
    }
    engine.Destroy(clone, 0.6f);
}

}  // namespace quillow
