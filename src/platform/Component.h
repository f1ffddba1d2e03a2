#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Math.h"

namespace quillow {

class Engine;
class Component;
class GameObject;
class Routine;
struct GameTime;
class Input;
class TweenManager;
class Platform;

// Old-to-new pointer table filled while a template is cloned, so that components can point their
// references at the copies inside the new object tree instead of the template's originals.
class CloneMap {
  public:
    void AddObject(const GameObject* from, GameObject* to) { objects_[from] = to; }
    void AddComponent(const Component* from, Component* to);
    // Rewrites `ptr` to its copy when it points into the cloned tree; leaves it alone otherwise.
    void Remap(GameObject*& ptr) const {
        if (ptr == nullptr) {
            return;
        }
        auto it = objects_.find(ptr);
        if (it != objects_.end()) {
            ptr = it->second;
        }
    }
    template <typename T>
    void Remap(T*& ptr) const {
        if (ptr == nullptr) {
            return;
        }
        auto it = components_.find(dynamic_cast<const void*>(ptr));
        if (it != components_.end()) {
            ptr = dynamic_cast<T*>(it->second);
        }
    }

  private:
    std::unordered_map<const GameObject*, GameObject*> objects_;
    std::unordered_map<const void*, Component*> components_;
};

// Lifecycle bookkeeping the engine keeps per component; never copied by a clone.
struct ComponentState {
    bool awoken = false;
    bool enabledCalled = false;  // OnEnable ran and OnDisable has not since
    bool started = false;
    bool destroyed = false;
    // Cleared the first time the base class's empty Update or LateUpdate runs: a component that
    // does not override the step is skipped from then on, so the frame only visits the components
    // that do work in it.
    bool updates = true;
    bool lateUpdates = true;
    uint64_t serial = 0;  // creation order across the whole process
};

// Base of every behaviour placed on a GameObject. The engine calls the lifecycle methods; see
// Engine.h for their order.
class Component {
  public:
    Component() = default;
    Component(const Component& other)
        : executionOrder(other.executionOrder),
          pointerRole_(other.pointerRole_),
          enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject = nullptr;
    // Creation steps run in ascending order within one scene build (like a script execution order):
    // a component that others read at their own creation gets a lower number.
    int executionOrder = 0;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Overrides never call these bases: the base marks the component as one without the step.
    virtual void Update() { state_.updates = false; }
    virtual void LateUpdate() { state_.lateUpdates = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Asked by the pointer hit test, which then needs no type query per component: true when this
    // component takes pointer events at that world point (pictures, labels, colliders).
    virtual bool TakesPointerAt(Vec2 /*world*/) const { return false; }
    // True for a canvas group that lets pointer events fall through its object's subtree.
    virtual bool PassesPointerThrough() const { return false; }

    // Which of the two questions above this kind of component may answer yes to: the pointer
    // hit test asks only the objects that hold such a component, and only those components.
    enum PointerRole : uint8_t { kPointerNone = 0, kPointerTarget = 1, kPointerGroup = 2 };
    uint8_t pointerRole() const { return pointerRole_; }

    virtual std::unique_ptr<Component> Clone() const = 0;
    // Called on a fresh clone so it can point references at the clone's own objects.
    virtual void RemapReferences(const CloneMap& /*map*/) {}

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    Engine& engine() const;
    Platform& platform() const;
    const GameTime& Time() const;
    Input& input() const;
    TweenManager& Tweens() const;

    // Delayed and repeating calls keyed by this component and a method name; they run on scaled
    // time and are dropped when the component is destroyed.
    void Invoke(const std::string& method, float delay, std::function<void()> call);
    void InvokeRepeating(const std::string& method, float delay, float rate,
                         std::function<void()> call);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;

    // Starts a routine owned by this component; it runs to its first wait at once.
    uint64_t StartRoutine(Routine routine);
    void StopRoutine(uint64_t id);
    void StopAllRoutines();

    ComponentState& state() { return state_; }
    const ComponentState& state() const { return state_; }

  protected:
    // Set once by the constructor of a kind that overrides TakesPointerAt or PassesPointerThrough.
    uint8_t pointerRole_ = kPointerNone;

  private:
    bool enabled_ = true;
    ComponentState state_;
};

// Gives a component class its clone operation by copy construction; `Base` is Component or a
// shared base class of several components.
template <typename T, typename Base = Component>
class Behaviour : public Base {
  public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace quillow
