#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Scene;

// A node of the scene graph: name, tag, active flag, transform, ordered children (sibling index
// is draw order) and owned components. Positions are in canvas units (1080 x 1920, origin at the
// centre, y up); `size` is the rectangle a picture, label or hit area covers, centred on the
// object's position.
class GameObject {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;
    Vec2 localPosition;
    Vec2 localScale{1.0f, 1.0f};
    float localRotation = 0.0f;  // degrees, counter-clockwise
    Vec2 size;

    // --- hierarchy ---
    GameObject* parent() const { return parent_; }
    Scene* scene() const { return scene_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const { return children_.at(index).get(); }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Moves this object under `newParent` (or to the scene's roots when null).
    void SetParent(GameObject* newParent, bool worldPositionStays = true);

    // A child path "A/B/C" below this object, or null.
    GameObject* Find(std::string_view path) const;
    // The first descendant with this name in depth-first order (this object excluded), or null.
    GameObject* FindDescendant(std::string_view name) const;
    // Visits this object and all descendants depth-first in child order.
    void ForEachInTree(const std::function<void(GameObject&)>& visit);
    // The path of names from the scene root, "Root/Panel/Text".
    std::string Path() const;

    // --- activity ---
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool destroyed() const { return destroyed_; }
    bool isTemplate() const { return isTemplate_; }

    // --- transform ---
    Affine2 LocalMatrix() const { return Affine2::Trs(localPosition, localRotation, localScale); }
    Affine2 LocalToWorld() const { return WorldMatrix(CurrentLook()); }
    // For a run of queries that change no transform (a ray query over every collider): one
    // epoch from NextLookEpoch() lets objects that share ancestors check them only once.
    const Affine2& WorldMatrix(uint64_t lookEpoch) const;
    Vec2 LossyScale(uint64_t lookEpoch) const;
    static uint64_t NextLookEpoch() { return ++lookEpoch_; }
    // While one lives, every LocalToWorld and lossyScale shares one epoch: for a query that
    // changes no transform but asks through interfaces that take none (the pointer hit test).
    class SteadyLook {
      public:
        SteadyLook() : outer_(steadyLook_) { steadyLook_ = NextLookEpoch(); }
        ~SteadyLook() { steadyLook_ = outer_; }
        SteadyLook(const SteadyLook&) = delete;
        SteadyLook& operator=(const SteadyLook&) = delete;

      private:
        uint64_t outer_;
    };
    static uint64_t CurrentLook() { return steadyLook_ != 0 ? steadyLook_ : NextLookEpoch(); }
    // Names the state of every transform this object's world matrix comes from: equal stamps,
    // equal matrices.
    uint64_t TransformStamp(uint64_t lookEpoch) const {
        return transform_.lookEpoch == lookEpoch && transform_.stamp != 0 ? transform_.stamp
                                                                          : ChainStamp(lookEpoch);
    }
    Vec2 position() const;
    void SetPosition(Vec2 world);
    Vec2 lossyScale() const;
    float worldRotation() const;

    // --- components ---
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o != nullptr; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    void AttachComponent(std::unique_ptr<Component> component);

    // Raw building steps for the engine's clone: no lifecycle calls.
    void SetActiveRaw(bool value) {
        active_ = value;
        ActivationChanged();
    }
    void SetSceneRaw(Scene* scene) { scene_ = scene; }
    void PushComponentRaw(std::unique_ptr<Component> c) {
        pointerRoles_ |= c->pointerRole();
        components_.push_back(std::move(c));
    }
    // The pointer roles of all its components together (see Component::pointerRole).
    uint8_t pointerRoles() const { return pointerRoles_; }
    void PushChildRaw(std::unique_ptr<GameObject> child) {
        child->parent_ = this;
        children_.push_back(std::move(child));
        ActivationChanged();
    }

  private:
    friend class Scene;
    friend class Engine;

    // Whether this object and every ancestor are active, without the destroyed check. Cached
    // until any object's active flag or parent changes anywhere: the frame asks this of every
    // component several times, and walking the parent chain each time dominated a farm frame.
    bool chainActive() const;
    static void ActivationChanged() { ++activationEpoch_; }
    static inline uint64_t activationEpoch_ = 1;
    mutable uint64_t cachedEpoch_ = 0;
    mutable bool cachedChainActive_ = false;

    // The world matrix and scale are kept until a transform they come from changes. The
    // transform is plain fields that anything may write, so a change is found by comparing:
    // `stamp_` names this object's whole chain of transforms (own values, parent, parent's
    // stamp) and changes whenever any of them does; the cached matrix, worked out leaf first
    // exactly as a fresh walk does, holds while its stamp is current.
    uint64_t ChainStamp(uint64_t lookEpoch) const;
    struct TransformCache {
        uint64_t position = 0;
        uint64_t scale = 0;
        uint32_t rotation = 0;
        const GameObject* parent = nullptr;
        uint64_t parentStamp = 0;
        uint64_t stamp = 0;
        uint64_t lookEpoch = 0;
        uint64_t worldStamp = 0;
        Affine2 world;
        uint64_t scaleStamp = 0;
        Vec2 lossyScale;
    };
    static inline uint64_t lookEpoch_ = 0;
    static inline uint64_t steadyLook_ = 0;
    static inline uint64_t nextStamp_ = 0;
    mutable TransformCache transform_;

    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    bool active_ = true;
    bool destroyed_ = false;
    bool isTemplate_ = false;  // part of a template: no lifecycle, never drawn or hit
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint8_t pointerRoles_ = 0;
};

}  // namespace quillow
