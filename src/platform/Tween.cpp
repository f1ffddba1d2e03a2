/*
 * Moves values over time and strings such moves together on timelines. TweenManager::Advance hands
 * a time step to the active tweens that no sequence owns; Tween::Advance adds it to the elapsed
 * time and calls Goto, which turns absolute time into eased progress for Apply. A Sequence
 * overrides Goto and passes the time on to its items, less their start. The factory methods build
 * lambdas around a shared start value, filled in on the first step past the delay. Those lambdas
 * hold raw pointers, so KillTarget or KillComponent has to run before the next step once an object
 * or component goes away.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

Tween::Tween(GameObject* target, float duration) : target_(target), duration_(duration) {}

// A delay of 0.5 with a duration of 2 and 3 loops gives 6.5.
float Tween::TotalDuration() const {
    int loops = loops_ < 0 ? 1 : loops_;
    return delay_ + duration_ * static_cast<float>(loops);
}

void Tween::Kill(bool complete) {
    if (!IsActive()) {
        return;
    }
    // An endless tween has no end to jump to, so it stops where it is even when completion is
    // asked for.
    if (complete && loops_ >= 0) {
        Goto(TotalDuration());
    }
    // Set after the jump, because Goto returns at once on a tween that is no longer active.
    killed_ = true;
}

void Tween::Advance(float dt) {
    Goto(elapsed_ + dt);
}

void Tween::Goto(float time) {
    if (!IsActive()) {
        return;
    }
    elapsed_ = time;
    if (time < delay_) {
        return;
    }
    // Start values are read here and not when the tween is made, so a tween with a delay starts
    // from whatever the value has become by then.
    if (!begun_) {
        begun_ = true;
        Begin();
    }
    const float local = time - delay_;
    float progress = 1.0f;
    bool done = false;
    // Without a length there is nothing to divide by: progress stays 1, and the tween ends on this
    // step unless it loops for ever.
    if (duration_ <= 0.0f) {
        done = loops_ >= 0;
    } else {
        const float loopsDone = local / duration_;
        if (loops_ >= 0 && loopsDone >= static_cast<float>(loops_)) {
            // With yoyo an even number of loops ends on a backward one, so 2 loops finish at the
            // start value and 3 at the target.
            progress = (yoyo_ && loops_ % 2 == 0) ? 0.0f : 1.0f;
            done = true;
        } else {
            // With a duration of 2 and local time 2.5, loopsDone is 1.25: one whole loop and
            // progress 0.25. Yoyo mirrors the odd loop to 0.75.
            const float whole = std::floor(loopsDone);
            progress = loopsDone - whole;
            if (yoyo_ && static_cast<int64_t>(whole) % 2 == 1) {
                progress = 1.0f - progress;
            }
        }
    }
    Apply(Evaluate(ease_, progress));
    if (onUpdate_) {
        onUpdate_();
    }
    if (done) {
        // Set before the callback, which therefore sees an inactive tween and cannot complete it a
        // second time through Goto.
        completed_ = true;
        if (onComplete_) {
            // Run from a copy, so the callback may replace onComplete_ while it is running.
            auto call = onComplete_;
            call();
        }
    }
}

float PunchWave(float progress, int vibrato, float elasticity) {
    // Written as a negation so that NaN also gives 0.
    if (!(progress > 0.0f) || progress >= 1.0f) {
        return 0.0f;
    }
    // Elasticity of 1 or more shrinks the peaks in a straight line (exponent 1); 0 squares the
    // shrinking factor (exponent 2).
    const float exponent = 1.0f + std::max(0.0f, 1.0f - elasticity);
    // Vibrato 3 makes 4 segments, whose inner ends are the 3 turning points: 0.75, -0.5 and 0.25
    // at elasticity 1.
    const int segments = std::max(2, vibrato + 1);
    const float at = progress * static_cast<float>(segments);
    const int k = std::min(segments - 1, static_cast<int>(at));
    // The swing's turning points sit on the segment ends, alternating in sign and shrinking; the
    // start and the end rest on 0.
    const auto peak = [segments, exponent](int i) {
        if (i <= 0 || i >= segments) {
            return 0.0f;
        }
        const float sign = i % 2 == 1 ? 1.0f : -1.0f;
        return sign *
               std::pow(1.0f - static_cast<float>(i) / static_cast<float>(segments), exponent);
    };
    const float t = at - static_cast<float>(k);
    // The cosine blend is level at both ends of a segment, so the swing turns without a corner.
    const float blend = 0.5f - 0.5f * std::cos(t * 3.14159265f);
    return peak(k) + (peak(k + 1) - peak(k)) * blend;
}

// --- Sequence ---

void Sequence::Add(float at, TweenPtr tween) {
    // The mark makes the manager pass over this tween and drop its own pointer to it; otherwise it
    // would be stepped twice a frame. Set the tween's delay and loops before adding it, as its
    // length is read only here.
    tween->ownedBySequence = true;
    items_.push_back({at, tween, nullptr});
    duration_ = std::max(duration_, at + tween->TotalDuration());
}

Sequence& Sequence::Append(TweenPtr tween) {
    // Taken before Add moves the end. After appending 1 s and then 2 s, it is 1, and a joined
    // tween starts there too. Intervals, inserts and callbacks leave it alone.
    lastStart_ = duration_;
    Add(duration_, std::move(tween));
    return *this;
}

Sequence& Sequence::Join(TweenPtr tween) {
    Add(lastStart_, std::move(tween));
    return *this;
}

Sequence& Sequence::Insert(float at, TweenPtr tween) {
    Add(at, std::move(tween));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    duration_ += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> call) {
    // Sits at the present end without lengthening the timeline, so a tween appended next starts at
    // the same time.
    items_.push_back({duration_, nullptr, std::move(call)});
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> call) {
    items_.push_back({at, nullptr, std::move(call)});
    duration_ = std::max(duration_, at);
    return *this;
}

bool Sequence::Targets(const GameObject* object) const {
    if (target_ == object) {
        return true;
    }
    // One matching child is enough, so killing an object's tweens ends the whole sequence,
    // including children that move other objects.
    return std::any_of(items_.begin(), items_.end(),
                       [object](const Item& i) { return i.tween && i.tween->Targets(object); });
}

bool Sequence::UsesComponent(const void* component) const {
    return std::any_of(items_.begin(), items_.end(), [component](const Item& i) {
        return i.tween && i.tween->UsesComponent(component);
    });
}

// Items run in the order they were added, not by start time, which matters when one long step
// passes several starts.
void Sequence::Goto(float time) {
    if (!IsActive()) {
        return;
    }
    elapsed_ = time;
    if (time < delay_) {
        return;
    }
    begun_ = true;
    const float local = time - delay_;
    // Items may be added from callbacks, so index rather than iterate.
    for (size_t i = 0; i < items_.size() && IsActive(); ++i) {
        if (local < items_[i].start) {
            continue;
        }
        if (items_[i].tween) {
            // Holds its own pointer, since a callback inside the step may grow items_ and move its
            // elements.
            TweenPtr t = items_[i].tween;
            // A late step is cut to the child's length: at local time 1.2 a 1 s child starting at
            // 0 gets 1 and completes. Later steps return at once in a finished child.
            t->Goto(std::min(local - items_[i].start, t->TotalDuration()));
        } else if (!items_[i].fired) {
            // Marked before the call so that a nested Goto does not fire it again.
            items_[i].fired = true;
            auto call = items_[i].callback;
            if (call) {
                call();
            }
        }
    }
    // The end is compared after the items have run, so a callback that appends more keeps the
    // sequence going.
    if (IsActive() && local >= duration_) {
        completed_ = true;
        if (onUpdate_) {
            onUpdate_();
        }
        if (onComplete_) {
            auto call = onComplete_;
            call();
        }
    } else if (IsActive() && onUpdate_) {
        onUpdate_();
    }
}

// --- TweenManager ---

TweenPtr TweenManager::Add(TweenPtr tween) {
    tweens_.push_back(tween);
    return tween;
}

void TweenManager::Advance(float scaledDt, float unscaledDt) {
    iterating_ = true;
    // Tweens made by callbacks during this pass lie beyond the count and take their first step on
    // the next Advance.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
        // The copy keeps the tween alive and reachable even if a callback's Add reallocates the
        // list.
        TweenPtr t = tweens_[i];
        if (t->ownedBySequence || !t->IsActive()) {
            continue;
        }
        t->Advance(t->unscaled() ? unscaledDt : scaledDt);
    }
    iterating_ = false;
    Sweep();
}

void TweenManager::Sweep() {
    // Erasing during Advance would shift the indices; it sweeps once the loop is over.
    if (iterating_) {
        return;
    }
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(),
                       [](const TweenPtr& t) { return t->ownedBySequence || !t->IsActive(); }),
        tweens_.end());
}

void TweenManager::KillTarget(const GameObject* object) {
    for (auto& t : tweens_) {
        if (t->IsActive() && !t->ownedBySequence && t->Targets(object)) {
            // Killed without completing, so no callback runs and the list stays unchanged under
            // this loop.
            t->Kill();
        }
    }
    Sweep();
}

// Matches by address only, so pass the same pointer that was given to BindComponent.
void TweenManager::KillComponent(const void* component) {
    for (auto& t : tweens_) {
        if (t->IsActive() && !t->ownedBySequence && t->UsesComponent(component)) {
            t->Kill();
        }
    }
    Sweep();
}

void TweenManager::KillAll() {
    for (auto& t : tweens_) {
        t->Kill();
    }
    Sweep();
}

TweenPtr TweenManager::Move(GameObject* object, Vec2 to, float duration) {
    // Shared by both lambdas: the first fills it on the first step, the second reads it on each
    // one.
    auto from = std::make_shared<Vec2>();
    return Add(std::make_shared<LambdaTween>(
        object, duration, [object, from] { *from = object->position(); },
        [object, from, to](float e) { object->SetPosition(Lerp(*from, to, e)); }));
}

TweenPtr TweenManager::LocalMove(GameObject* object, Vec2 to, float duration) {
    auto from = std::make_shared<Vec2>();
    return Add(std::make_shared<LambdaTween>(
        object, duration, [object, from] { *from = object->localPosition; },
        [object, from, to](float e) { object->localPosition = Lerp(*from, to, e); }));
}

TweenPtr TweenManager::Scale(GameObject* object, Vec2 to, float duration) {
    auto from = std::make_shared<Vec2>();
    return Add(std::make_shared<LambdaTween>(
        object, duration, [object, from] { *from = object->localScale; },
        [object, from, to](float e) { object->localScale = Lerp(*from, to, e); }));
}

TweenPtr TweenManager::PunchScale(GameObject* object, Vec2 punch, float duration, int vibrato,
                                  float elasticity) {
    auto from = std::make_shared<Vec2>();
    auto tween = std::make_shared<LambdaTween>(
        object, duration, [object, from] { *from = object->localScale; },
        [object, from, punch, vibrato, elasticity](float p) {
            object->localScale = *from + punch * PunchWave(p, vibrato, elasticity);
            if (p >= 1.0f) {
                object->localScale = *from;
            }
        });
    // PunchWave shapes the motion itself; the default ease would squeeze its swings together. From
    // scale 1, punch 0.2 with vibrato 3 and elasticity 1 reaches 1.15 at progress 0.25.
    tween->SetEase(Ease::Linear);
    return Add(tween);
}

TweenPtr TweenManager::Rotate(GameObject* object, float toDegrees, float duration) {
    auto from = std::make_shared<float>();
    return Add(std::make_shared<LambdaTween>(
        object, duration, [object, from] { *from = object->localRotation; },
        [object, from, toDegrees](float e) { object->localRotation = Lerp(*from, toDegrees, e); }));
}

TweenPtr TweenManager::Fade(Image* image, float toAlpha, float duration) {
    auto from = std::make_shared<float>();
    auto tween = std::make_shared<LambdaTween>(
        image->gameObject, duration, [image, from] { *from = image->color.a; },
        [image, from, toAlpha](float e) { image->color.a = Lerp(*from, toAlpha, e); });
    tween->BindComponent(image);
    return Add(tween);
}

TweenPtr TweenManager::Fade(Text* text, float toAlpha, float duration) {
    auto from = std::make_shared<float>();
    auto tween = std::make_shared<LambdaTween>(
        text->gameObject, duration, [text, from] { *from = text->color.a; },
        [text, from, toAlpha](float e) { text->color.a = Lerp(*from, toAlpha, e); });
    tween->BindComponent(text);
    return Add(tween);
}

TweenPtr TweenManager::ColorTo(Image* image, Color to, float duration) {
    auto from = std::make_shared<Color>();
    auto tween = std::make_shared<LambdaTween>(
        image->gameObject, duration, [image, from] { *from = image->color; },
        [image, from, to](float e) { image->color = Lerp(*from, to, e); });
    // Writes the whole colour, alpha included, so a Fade on the same image at the same time
    // competes with it.
    tween->BindComponent(image);
    return Add(tween);
}

TweenPtr TweenManager::FillAmount(Image* image, float to, float duration) {
    auto from = std::make_shared<float>();
    auto tween = std::make_shared<LambdaTween>(
        image->gameObject, duration, [image, from] { *from = image->fillAmount; },
        [image, from, to](float e) { image->fillAmount = Lerp(*from, to, e); });
    tween->BindComponent(image);
    return Add(tween);
}

TweenPtr TweenManager::Float(GameObject* bound, std::function<float()> get,
                             std::function<void(float)> set, float to, float duration) {
    auto from = std::make_shared<float>();
    return Add(std::make_shared<LambdaTween>(
        bound, duration, [get, from] { *from = get(); },
        [set, from, to](float e) { set(Lerp(*from, to, e)); }));
}

TweenPtr TweenManager::FloatFromTo(GameObject* bound, float from, float to, float duration,
                                   std::function<void(float)> set) {
    // The start is given, so there is no begin function and nothing is read on the first step.
    return Add(std::make_shared<LambdaTween>(bound, duration, nullptr,
                                             [set, from, to](float e) { set(Lerp(from, to, e)); }));
}

SequencePtr TweenManager::NewSequence(GameObject* bound) {
    // An empty sequence completes on its first step, so fill it before the next Advance.
    auto seq = std::make_shared<Sequence>(bound);
    Add(seq);
    return seq;
}

TweenPtr TweenManager::DelayedCall(GameObject* bound, float seconds, std::function<void()> call) {
    // Changes no value and exists for its completion. Zero seconds still waits for the next
    // Advance, and killing the bound object's tweens cancels the call.
    auto tween = std::make_shared<LambdaTween>(bound, seconds, nullptr, nullptr);
    tween->SetEase(Ease::Linear);
    tween->OnComplete(std::move(call));
    return Add(tween);
}

}  // namespace quillow
