/*
 * Turns queued pointer and key events into handler calls on scene objects. Dispatch replays the
 * queue in order; each pointer event first refreshes the hover target by a hit test, then drives
 * press, drag and click from the state in data_. A press picks its target by walking up from the
 * hit object, and the later moves and release refer back to that choice. Key and went-down flags
 * last until EndFrame, while the held state lasts until release or Reset. Objects are remembered
 * as raw pointers, so Forget has to be called before one is freed.
 */
#include "platform/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

int KeyFromName(const std::string& name) {
    if (name.size() == 1) {
        // The character functions are undefined for negative values, which a plain char can have.
        // "A" and "a" both give 97; a digit gives its character code, so "7" is 55.
        const unsigned char ch = static_cast<unsigned char>(name[0]);
        if (std::isalpha(ch)) {
            return std::tolower(ch);
        }
        if (std::isdigit(ch)) {
            return ch;
        }
        return -1;
    }
    std::string lower;
    for (char ch : name) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    if (lower == "escape")
        return Key::Escape;
    if (lower == "space")
        return Key::Space;
    if (lower == "return" || lower == "enter")
        return Key::Return;
    if (lower == "backspace")
        return Key::Backspace;
    if (lower == "f1")
        return Key::F1;
    return -1;
}

namespace {

bool TakesPointer(const GameObject& o, Vec2 world) {
    // The combined role bits rule out most objects without a walk over their components.
    if ((o.pointerRoles() & Component::kPointerTarget) == 0) {
        return false;
    }
    for (const auto& c : o.components()) {
        if (c->pointerRole() == Component::kPointerTarget && c->enabled() &&
            c->TakesPointerAt(world)) {
            return true;
        }
    }
    return false;
}

// The topmost target in this subtree: the last one in depth-first order, found by walking that
// order backwards and stopping at the first hit.
GameObject* Hit(const GameObject& o, Vec2 world) {
    // The object's own flag is enough because the walk starts at the roots: an inactive ancestor
    // has already cut off its whole subtree.
    if (!o.activeSelf()) {
        return nullptr;
    }
    if ((o.pointerRoles() & Component::kPointerGroup) != 0) {
        for (const auto& c : o.components()) {
            if (c->pointerRole() == Component::kPointerGroup && c->PassesPointerThrough()) {
                // A group that lets the pointer through drops this object and everything beneath
                // it, so the search goes on with whatever lies behind.
                return nullptr;
            }
        }
    }
    // Children are drawn over their parent and later siblings over earlier ones, hence last child
    // first and the object itself at the end.
    const auto& children = o.children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (GameObject* hit = Hit(**child, world)) {
            return hit;
        }
    }
    return TakesPointer(o, world) ? const_cast<GameObject*>(&o) : nullptr;
}

// The first object from `start` upward with an active handler of kind H.
template <typename H>
GameObject* HandlerObject(GameObject* start) {
    for (GameObject* o = start; o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()) != nullptr) {
                return o;
            }
        }
    }
    return nullptr;
}

// Calls every active handler of kind H on exactly this object.
template <typename H, typename F>
bool Send(GameObject* target, F&& call) {
    if (target == nullptr || target->destroyed()) {
        return false;
    }
    // Gathered before the first call, because a handler may add components to the target and so
    // invalidate a loop over its list.
    std::vector<H*> handlers;
    for (const auto& c : target->components()) {
        if (c->isActiveAndEnabled()) {
            if (auto* h = dynamic_cast<H*>(c.get())) {
                handlers.push_back(h);
            }
        }
    }
    for (H* h : handlers) {
        call(*h);
    }
    return !handlers.empty();
}

std::vector<GameObject*> Chain(GameObject* o) {
    std::vector<GameObject*> chain;
    for (; o != nullptr; o = o->parent()) {
        chain.push_back(o);
    }
    return chain;
}

}  // namespace

bool PointInRect(const GameObject& o, Vec2 world) {
    if (o.size.x <= 0.0f || o.size.y <= 0.0f) {
        return false;
    }
    // Testing in local space lets rotation and scale count. The edges are included: a width of 100
    // accepts local x from -50 to 50.
    const Vec2 local = o.LocalToWorld().Inverse().Apply(world);
    return std::fabs(local.x) <= o.size.x * 0.5f && std::fabs(local.y) <= o.size.y * 0.5f;
}

GameObject* Input::RaycastTarget(Scene& scene, Vec2 point) {
    // The hit test only looks: shared ancestors are checked once for the whole walk.
    const GameObject::SteadyLook look;
    const auto& roots = scene.roots();
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        if (GameObject* hit = Hit(**root, point)) {
            return hit;
        }
    }
    return nullptr;
}

void Input::QueuePointerDown(Vec2 position) {
    queue_.push_back({Kind::Down, position, 0});
}
void Input::QueuePointerMove(Vec2 position) {
    queue_.push_back({Kind::Move, position, 0});
}
void Input::QueuePointerUp(Vec2 position) {
    queue_.push_back({Kind::Up, position, 0});
}
void Input::QueueKeyDown(int key) {
    queue_.push_back({Kind::Key, {}, key});
}

void Input::Dispatch(Scene& scene) {
    // Taken out first, so events that a handler queues go into a fresh queue and wait for the next
    // Dispatch. The clear is needed because a moved-from vector's contents are unspecified.
    auto events = std::move(queue_);
    queue_.clear();
    for (const Raw& e : events) {
        switch (e.kind) {
            case Kind::Down:
                HandleDown(scene, e.position);
                break;
            case Kind::Move:
                HandleMove(scene, e.position);
                break;
            case Kind::Up:
                HandleUp(scene, e.position);
                break;
            case Kind::Key:
                keysDown_.insert(e.key);
                break;
        }
    }
}

void Input::UpdateHover(Scene& scene, Vec2 p) {
    GameObject* hit = RaycastTarget(scene, p);
    if (hit == data_.pointerEnter) {
        return;
    }
    // Only the difference between the two chains is notified. Going from Panel/A to Panel/B sends
    // an exit to A and an enter to B, and nothing to Panel, which is in both.
    const auto oldChain = Chain(data_.pointerEnter);
    const auto newChain = Chain(hit);
    // Set before the calls, so exit handlers already see the new target in data_.
    data_.pointerEnter = hit;
    for (GameObject* o : oldChain) {
        if (std::find(newChain.begin(), newChain.end(), o) == newChain.end()) {
            Send<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data_); });
        }
    }
    for (GameObject* o : newChain) {
        if (std::find(oldChain.begin(), oldChain.end(), o) == oldChain.end()) {
            Send<IPointerEnterHandler>(o,
                                       [&](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
        }
    }
}

void Input::HandleDown(Scene& scene, Vec2 p) {
    data_.delta = p - pointerPosition_;
    pointerPosition_ = p;
    data_.position = p;
    pointerHeld_ = true;
    pointerWentDown_ = true;
    // A touch can arrive with no move before it, so the hover target is brought up to date here
    // and then serves as the hit.
    UpdateHover(scene, p);
    GameObject* hit = data_.pointerEnter;
    data_.pressPosition = p;
    data_.dragging = false;
    data_.eligibleForClick = true;
    GameObject* pressed = HandlerObject<IPointerDownHandler>(hit);
    if (pressed != nullptr) {
        Send<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    } else {
        // Without a down handler, the nearest click handler is remembered instead, so that
        // HandleUp can still match it. When a child handles down and only its parent handles
        // click, the child is the pressed object and no click follows.
        pressed = HandlerObject<IPointerClickHandler>(hit);
    }
    data_.pointerPress = pressed;
    // Looked up separately from the press, so a button inside a draggable list can be pressed
    // while the list stands ready to be dragged.
    data_.pointerDrag = HandlerObject<IDragHandler>(hit);
}

void Input::HandleMove(Scene& scene, Vec2 p) {
    data_.delta = p - pointerPosition_;
    pointerPosition_ = p;
    data_.position = p;
    UpdateHover(scene, p);
    if (!pointerHeld_ || data_.pointerDrag == nullptr) {
        return;
    }
    // Measured from the press point, not from the last move, so slow movement adds up. The move
    // that reaches the threshold sends both the begin and a first drag.
    if (!data_.dragging && Distance(p, data_.pressPosition) >= dragThreshold) {
        data_.dragging = true;
        Send<IBeginDragHandler>(data_.pointerDrag,
                                [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        // The drag takes over from a different pressed object: that one gets its up now and loses
        // the click. If both are the same object, the press stays and a click remains possible on
        // release.
        if (data_.pointerPress != nullptr && data_.pointerPress != data_.pointerDrag) {
            Send<IPointerUpHandler>(data_.pointerPress,
                                    [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            data_.eligibleForClick = false;
            data_.pointerPress = nullptr;
        }
    }
    // Checked again because the handlers above may have led to Forget, which clears the drag
    // target.
    if (data_.dragging && data_.pointerDrag != nullptr) {
        Send<IDragHandler>(data_.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data_); });
    }
}

void Input::HandleUp(Scene& scene, Vec2 p) {
    data_.delta = p - pointerPosition_;
    pointerPosition_ = p;
    data_.position = p;
    UpdateHover(scene, p);
    GameObject* pressed = data_.pointerPress;
    if (pressed != nullptr) {
        Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    }
    // The target is looked up from the object now under the pointer, so releasing elsewhere gives
    // no click. The order is up, click, then end of drag.
    GameObject* clickTarget = HandlerObject<IPointerClickHandler>(data_.pointerEnter);
    if (pressed != nullptr && pressed == clickTarget && data_.eligibleForClick) {
        Send<IPointerClickHandler>(pressed,
                                   [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    if (data_.pointerDrag != nullptr && data_.dragging) {
        Send<IEndDragHandler>(data_.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    }
    // Cleared only after the calls, so the handlers can still read the press and drag state.
    data_.pointerPress = nullptr;
    data_.pointerDrag = nullptr;
    data_.dragging = false;
    data_.eligibleForClick = false;
    pointerHeld_ = false;
}

void Input::EndFrame() {
    keysDown_.clear();
    // pointerHeld_ is left alone, as a press may span frames. A press and release in one Dispatch
    // still leaves pointerWentDown_ set until here.
    pointerWentDown_ = false;
}

void Input::Reset() {
    queue_.clear();
    keysDown_.clear();
    pointerWentDown_ = false;
    pointerHeld_ = false;
    // State is dropped silently: no exit, up or end-of-drag calls are sent. pointerPosition_ is
    // kept, so the next delta is measured from the last known place.
    data_ = PointerEventData{};
}

void Input::Forget(const GameObject* object) {
    if (data_.pointerEnter == object) {
        data_.pointerEnter = nullptr;
    }
    if (data_.pointerPress == object) {
        data_.pointerPress = nullptr;
    }
    if (data_.pointerDrag == object) {
        data_.pointerDrag = nullptr;
        // Ending the drag here means no later drag or end-of-drag call is made for the object.
        data_.dragging = false;
    }
}

}  // namespace quillow
