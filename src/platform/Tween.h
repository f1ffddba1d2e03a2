#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Easing.h"
#include "platform/Math.h"

namespace quillow {

class GameObject;
class Image;
class Text;
class Tween;
class Sequence;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;

// A step object advanced by the frame loop. Start values are taken on the tween's first step; a
// tween made during a frame's Update takes that step in the same frame's tween phase and completes
// on the first frame at which its delay plus duration has passed. A tween bound to an object dies
// with it.
class Tween : public std::enable_shared_from_this<Tween> {
  public:
    Tween(GameObject* target, float duration);
    virtual ~Tween() = default;

    Tween& SetEase(Ease e) {
        ease_ = e;
        return *this;
    }
    Tween& SetDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    // Runs on unscaled time, ignoring the time scale.
    Tween& SetUpdate(bool unscaled) {
        unscaled_ = unscaled;
        return *this;
    }
    // -1 loops for ever; yoyo plays every other loop backwards.
    Tween& SetLoops(int loops, bool yoyo = false) {
        loops_ = loops;
        yoyo_ = yoyo;
        return *this;
    }
    Tween& OnComplete(std::function<void()> call) {
        onComplete_ = std::move(call);
        return *this;
    }
    Tween& OnUpdate(std::function<void()> call) {
        onUpdate_ = std::move(call);
        return *this;
    }

    // Stops the tween where it is; with complete, first jumps to the end and fires its callback.
    void Kill(bool complete = false);
    bool IsActive() const { return !killed_ && !completed_; }
    bool IsComplete() const { return completed_; }
    bool IsPlaying() const { return IsActive() && begun_; }
    float duration() const { return duration_; }
    float delay() const { return delay_; }
    float elapsed() const { return elapsed_; }
    bool unscaled() const { return unscaled_; }
    // Delay plus all loops; infinite loops report one loop.
    float TotalDuration() const;
    GameObject* target() const { return target_; }
    virtual bool Targets(const GameObject* object) const { return target_ == object; }
    // A tween that writes into a component (a fade, a fill) dies with that component too.
    Tween& BindComponent(const void* component) {
        component_ = component;
        return *this;
    }
    virtual bool UsesComponent(const void* component) const {
        return component_ != nullptr && component_ == component;
    }

    // Advances by dt seconds (the engine's step).
    void Advance(float dt);
    // Moves to an absolute time since the tween was made (used by sequences).
    virtual void Goto(float time);

    bool ownedBySequence = false;

  protected:
    virtual void Begin() {}
    virtual void Apply(float eased) { (void)eased; }

    GameObject* target_;
    const void* component_ = nullptr;
    float duration_;
    float delay_ = 0.0f;
    float elapsed_ = 0.0f;
    Ease ease_ = Ease::OutQuad;
    bool unscaled_ = false;
    int loops_ = 1;
    bool yoyo_ = false;
    bool begun_ = false;
    bool completed_ = false;
    bool killed_ = false;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
};

// A tween whose start and step are given as functions; every built-in kind is one of these.
class LambdaTween : public Tween {
  public:
    LambdaTween(GameObject* target, float duration, std::function<void()> begin,
                std::function<void(float)> apply)
        : Tween(target, duration), begin_(std::move(begin)), apply_(std::move(apply)) {}

  protected:
    void Begin() override {
        if (begin_) {
            begin_();
        }
    }
    void Apply(float eased) override {
        if (apply_) {
            apply_(eased);
        }
    }

  private:
    std::function<void()> begin_;
    std::function<void(float)> apply_;
};

// Tweens and callbacks placed on one timeline: Append adds after the end, Join at the start of the
// last appended item, Insert at a given time.
class Sequence : public Tween {
  public:
    explicit Sequence(GameObject* target = nullptr) : Tween(target, 0.0f) { ease_ = Ease::Linear; }

    Sequence& Append(TweenPtr tween);
    Sequence& Join(TweenPtr tween);
    Sequence& Insert(float at, TweenPtr tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> call);
    Sequence& InsertCallback(float at, std::function<void()> call);

    bool Targets(const GameObject* object) const override;
    bool UsesComponent(const void* component) const override;
    void Goto(float time) override;

  private:
    struct Item {
        float start;
        TweenPtr tween;
        std::function<void()> callback;
        bool fired = false;
    };
    void Add(float at, TweenPtr tween);
    std::vector<Item> items_;
    float lastStart_ = 0.0f;
};

// The offset of a punch at `progress` (0 to 1), as a share of its strength: `vibrato` turning
// points (at least one) that alternate in sign and shrink toward the end, from 0 back to 0.
// With the turning points on the swing ends, frames taken at any steady rate see the swing: a
// sine of the same count would show nothing at frame rates that sample only its zeros.
float PunchWave(float progress, int vibrato, float elasticity);

// Owns every running tween and advances them once a frame; also makes the built-in kinds.
class TweenManager {
  public:
    TweenPtr Add(TweenPtr tween);
    void Advance(float scaledDt, float unscaledDt);
    void KillTarget(const GameObject* object);
    void KillComponent(const void* component);
    void KillAll();
    size_t size() const { return tweens_.size(); }

    // World position, local (anchored) position, scale, rotation.
    TweenPtr Move(GameObject* object, Vec2 to, float duration);
    TweenPtr LocalMove(GameObject* object, Vec2 to, float duration);
    TweenPtr AnchorPos(GameObject* object, Vec2 to, float duration) {
        return LocalMove(object, to, duration);
    }
    TweenPtr Scale(GameObject* object, Vec2 to, float duration);
    TweenPtr Scale(GameObject* object, float to, float duration) {
        return Scale(object, Vec2{to, to}, duration);
    }
    // Shakes the scale by `punch` and settles back on the start value.
    TweenPtr PunchScale(GameObject* object, Vec2 punch, float duration, int vibrato = 10,
                        float elasticity = 1.0f);
    TweenPtr Rotate(GameObject* object, float toDegrees, float duration);
    TweenPtr Fade(Image* image, float toAlpha, float duration);
    TweenPtr Fade(Text* text, float toAlpha, float duration);
    TweenPtr ColorTo(Image* image, Color to, float duration);
    TweenPtr FillAmount(Image* image, float to, float duration);
    // A float value read by `get` at the start and written through `set` every step.
    TweenPtr Float(GameObject* bound, std::function<float()> get, std::function<void(float)> set,
                   float to, float duration);
    TweenPtr FloatFromTo(GameObject* bound, float from, float to, float duration,
                         std::function<void(float)> set);
    SequencePtr NewSequence(GameObject* bound = nullptr);
    TweenPtr DelayedCall(GameObject* bound, float seconds, std::function<void()> call);

  private:
    void Sweep();
    std::vector<TweenPtr> tweens_;
    bool iterating_ = false;
};

}  // namespace quillow
