#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace quillow {

class GameObject;
class Scene;

struct PointerEventData {
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;
    GameObject* pointerEnter = nullptr;  // topmost object under the pointer
    GameObject* pointerPress = nullptr;  // object whose handler took the press
    GameObject* pointerDrag = nullptr;   // object the drag began on
    bool dragging = false;
    bool eligibleForClick = false;
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Whether a world point lies inside the object's rectangle (`size`, centred, transformed).
bool PointInRect(const GameObject& object, Vec2 world);

// Key codes: lower-case letters and digits are their ASCII codes.
namespace Key {
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Return = 13;
constexpr int Backspace = 8;
constexpr int F1 = 0x101;
}  // namespace Key
// "a".."z", "0".."9", "Escape", "Space", "Return", "Backspace", "F1"; -1 when unknown.
int KeyFromName(const std::string& name);

// Pointer and key input. Back ends queue raw events; the engine dispatches them once a frame to
// the components of the scene: enter and click go to the topmost raycast target under the
// pointer, drag events to the object the drag began on. A handler is looked for on the hit
// object first and then up through its parents.
class Input {
  public:
    // --- injection by a back end (positions in canvas units) ---
    void QueuePointerDown(Vec2 position);
    void QueuePointerMove(Vec2 position);
    void QueuePointerUp(Vec2 position);
    void QueueKeyDown(int key);

    // --- queries for game code, valid during a frame ---
    bool GetKeyDown(int key) const { return keysDown_.count(key) != 0; }
    bool anyKeyDown() const { return !keysDown_.empty() || pointerWentDown_; }
    bool GetMouseButton(int button) const { return button == 0 && pointerHeld_; }
    bool GetMouseButtonDown(int button) const { return button == 0 && pointerWentDown_; }
    Vec2 mousePosition() const { return pointerPosition_; }

    // The topmost object under a point that takes pointer events, or null.
    static GameObject* RaycastTarget(Scene& scene, Vec2 point);

    // Drag starts once the pointer moves this far from where it went down.
    float dragThreshold = 10.0f;

    // --- called by the engine ---
    void Dispatch(Scene& scene);
    void EndFrame();
    void Reset();
    // Drops references into a scene that is going away, or to a destroyed object.
    void Forget(const GameObject* object);
    bool HasQueuedEvents() const { return !queue_.empty(); }

  private:
    enum class Kind { Down, Move, Up, Key };
    struct Raw {
        Kind kind;
        Vec2 position;
        int key;
    };
    void HandleDown(Scene& scene, Vec2 p);
    void HandleMove(Scene& scene, Vec2 p);
    void HandleUp(Scene& scene, Vec2 p);
    void UpdateHover(Scene& scene, Vec2 p);

    std::vector<Raw> queue_;
    std::set<int> keysDown_;
    bool pointerWentDown_ = false;
    bool pointerHeld_ = false;
    Vec2 pointerPosition_;
    PointerEventData data_;
};

}  // namespace quillow
