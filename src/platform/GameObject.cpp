/*
 * Keeps the scene tree's ownership, activity and transforms consistent. A node is owned by its
 * parent's child list or by the scene's roots, so reordering and reparenting move the owning
 * pointer. Activity is cached against a global epoch that SetActive and SetParent advance, and the
 * engine hears of a change only when the effective state flips. Transforms are plain fields, so
 * ChainStamp compares them up the parent chain and issues a new stamp on a difference; WorldMatrix
 * and LossyScale recompute only when that stamp is not the one they stored.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "platform/BitCast.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace quillow {

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const int current = GetSiblingIndex();
    if (current < 0) {
        return;
    }
    // The clamp uses the size before removal. Moving A to 2 in [A, B, C] leaves [B, C] after the
    // erase, and inserting at 2 then appends A.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == current) {
        return;
    }
    auto owned = std::move(list[current]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(owned));
}

void GameObject::SetAsLastSibling() {
    // Far beyond a real child count, so the clamp turns it into the last index.
    SetSiblingIndex(1 << 30);
}
void GameObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        return;
    }
    // Checked before anything changes, so a throw leaves the tree as it was. The walk starts at
    // newParent itself, which also rejects parenting an object to itself.
    for (GameObject* p = newParent; p != nullptr; p = p->parent_) {
        if (p == this) {
            throw std::logic_error("cannot parent " + name + " under its own descendant");
        }
    }
    // Position and activity depend on the old parent, so both are read before the link changes.
    // Only the position can be preserved; local rotation and scale keep their values under the new
    // parent.
    const Vec2 world = position();
    const bool wasActive = activeInHierarchy();
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    const int index = GetSiblingIndex();
    auto owned = std::move(from[index]);
    from.erase(from.begin() + index);
    // The index lookup above needs the old parent and the list choice below needs the new one.
    // Meanwhile `owned` keeps the object alive while it is in neither list.
    parent_ = newParent;
    ActivationChanged();
    auto& to = parent_ ? parent_->children_ : scene_->roots_;
    to.push_back(std::move(owned));
    if (worldPositionStays) {
        SetPosition(world);
    }
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive && scene_ != nullptr) {
        scene_->engine().ActivationChanged(this, nowActive);
    }
}

GameObject* GameObject::Find(std::string_view path) const {
    // An empty path yields this object. Each step takes the first child of that name and never
    // backtracks: with two children named A, "A/B" gives null if only the second has a B.
    const GameObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name == part) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

GameObject* GameObject::FindDescendant(std::string_view n) const {
    for (const auto& child : children_) {
        if (child->name == n) {
            return child.get();
        }
        if (GameObject* found = child->FindDescendant(n)) {
            return found;
        }
    }
    return nullptr;
}

void GameObject::ForEachInTree(const std::function<void(GameObject&)>& visit) {
    visit(*this);
    // Indexed, with the size read anew each time, so children that `visit` appends here invalidate
    // no iterator and are visited too.
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->ForEachInTree(visit);
    }
}

std::string GameObject::Path() const {
    if (parent_ == nullptr) {
        return name;
    }
    return parent_->Path() + "/" + name;
}

bool GameObject::chainActive() const {
    if (cachedEpoch_ != activationEpoch_) {
        // The recursion also refreshes the ancestors it reaches, so a sibling asked next stops at
        // the parent. The cached epoch starts at 0 and the global one at 1, which forces a first
        // computation.
        cachedChainActive_ = active_ && (parent_ == nullptr || parent_->chainActive());
        cachedEpoch_ = activationEpoch_;
    }
    return cachedChainActive_;
}

bool GameObject::activeInHierarchy() const {
    // The destroyed flag stays out of the cached value, so setting it needs no new epoch.
    return chainActive() && !destroyed_;
}

void GameObject::SetActive(bool value) {
    if (active_ == value) {
        return;
    }
    const bool wasActive = activeInHierarchy();
    active_ = value;
    ActivationChanged();
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive && scene_ != nullptr) {
        scene_->engine().ActivationChanged(this, nowActive);
    }
}

uint64_t GameObject::ChainStamp(uint64_t lookEpoch) const {
    TransformCache& c = transform_;
    if (c.lookEpoch == lookEpoch && c.stamp != 0) {
        return c.stamp;
    }
    // Ancestors are brought up to date first. If the parent's stamp goes from 5 to 9, the stored 5
    // no longer matches and this object takes 10, even with its own fields unchanged.
    const uint64_t parentStamp = parent_ != nullptr ? parent_->TransformStamp(lookEpoch) : 0;
    // Bit patterns, not values: -0 and 0 give different matrices, and NaN equals itself here.
    const auto position = BitCast<uint64_t>(localPosition);
    const auto scale = BitCast<uint64_t>(localScale);
    const auto rotation = BitCast<uint32_t>(localRotation);
    if (c.stamp == 0 || c.parent != parent_ || c.parentStamp != parentStamp ||
        c.position != position || c.scale != scale || c.rotation != rotation) {
        c.position = position;
        c.scale = scale;
        c.rotation = rotation;
        c.parent = parent_;
        c.parentStamp = parentStamp;
        c.stamp = ++nextStamp_;
    }
    // From here on this epoch gets the stamp without a comparison, so a transform written during
    // an epoch goes unnoticed until a later one.
    c.lookEpoch = lookEpoch;
    return c.stamp;
}

// The reference points into this object's cache, so a later recomputation changes what it shows.
const Affine2& GameObject::WorldMatrix(uint64_t lookEpoch) const {
    const uint64_t stamp = TransformStamp(lookEpoch);
    TransformCache& c = transform_;
    if (c.worldStamp != stamp) {
        Affine2 m = LocalMatrix();
        for (const GameObject* p = parent_; p != nullptr; p = p->parent_) {
            m = p->LocalMatrix() * m;
        }
        c.world = m;
        c.worldStamp = stamp;
    }
    return c.world;
}

Vec2 GameObject::LossyScale(uint64_t lookEpoch) const {
    const uint64_t stamp = TransformStamp(lookEpoch);
    TransformCache& c = transform_;
    if (c.scaleStamp != stamp) {
        Vec2 s = localScale;
        for (const GameObject* p = parent_; p != nullptr; p = p->parent_) {
            s.x *= p->localScale.x;
            s.y *= p->localScale.y;
        }
        c.lossyScale = s;
        c.scaleStamp = stamp;
    }
    return c.lossyScale;
}

Vec2 GameObject::position() const {
    if (parent_ == nullptr) {
        return localPosition;
    }
    return parent_->LocalToWorld().Apply(localPosition);
}

void GameObject::SetPosition(Vec2 world) {
    if (parent_ == nullptr) {
        localPosition = world;
        return;
    }
    localPosition = parent_->LocalToWorld().Inverse().Apply(world);
}

Vec2 GameObject::lossyScale() const {
    return LossyScale(CurrentLook());
}

float GameObject::worldRotation() const {
    // A plain sum, not wrapped to a full turn: 350 under a parent at 20 gives 370.
    float r = localRotation;
    for (const GameObject* p = parent_; p != nullptr; p = p->parent_) {
        r += p->localRotation;
    }
    return r;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject = this;
    pointerRoles_ |= raw->pointerRole();
    components_.push_back(std::move(component));
    if (scene_ != nullptr && !isTemplate_) {
        // Told last, when the component already has its owner and sits in the list, so the engine
        // sees it attached.
        scene_->engine().ComponentAdded(raw);
    }
}

}  // namespace quillow
