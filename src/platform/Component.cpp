/*
 * Gives a component short ways to the engine services, reached through its game object and scene,
 * and hands timed calls and routines on with the component as their owner. The accessors follow
 * those pointers untested, so they and the timing methods need a component attached to an object
 * in a scene. SetEnabled tests the pointers first and also works before that.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace quillow {

void CloneMap::AddComponent(const Component* from, Component* to) {
    // The cast yields the address of the complete object, so the key is the same whichever base
    // class the pointer was typed as.
    components_[dynamic_cast<const void*>(from)] = to;
}

Engine& Component::engine() const {
    return gameObject->scene()->engine();
}
Platform& Component::platform() const {
    return engine().platform();
}
const GameTime& Component::Time() const {
    return engine().time();
}
Input& Component::input() const {
    return engine().input();
}
TweenManager& Component::Tweens() const {
    return engine().tweens();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) {
        return;
    }
    // Set before the engine is told, so that code run by the notification reads the new value.
    enabled_ = value;
    if (gameObject != nullptr && gameObject->scene() != nullptr) {
        engine().ComponentEnabledChanged(this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject != nullptr && !state_.destroyed &&
           gameObject->activeInHierarchy();
}

void Component::Invoke(const std::string& method, float delay, std::function<void()> call) {
    Engine& e = engine();
    // The due time is absolute, and -1 goes where InvokeRepeating passes its rate.
    e.scheduler().Schedule(this, method, e.time().time + delay, -1.0f, std::move(call));
}

void Component::InvokeRepeating(const std::string& method, float delay, float rate,
                                std::function<void()> call) {
    Engine& e = engine();
    e.scheduler().Schedule(this, method, e.time().time + delay, rate, std::move(call));
}

void Component::CancelInvoke(const std::string& method) {
    engine().scheduler().Cancel(this, method);
}
void Component::CancelInvoke() {
    engine().scheduler().CancelAll(this);
}
bool Component::IsInvoking(const std::string& method) const {
    return engine().scheduler().IsPending(this, method);
}
bool Component::IsInvoking() const {
    return engine().scheduler().IsPending(this);
}

uint64_t Component::StartRoutine(Routine routine) {
    Engine& e = engine();
    // The start is given in both time and unscaledTime; the id returned is what StopRoutine takes.
    return e.routines().Start(this, std::move(routine), e.time().time, e.time().unscaledTime);
}
void Component::StopRoutine(uint64_t id) {
    // Goes by the id alone, whereas StopAllRoutines goes by the owner.
    engine().routines().Stop(id);
}
void Component::StopAllRoutines() {
    engine().routines().StopAll(this);
}

}  // namespace quillow
