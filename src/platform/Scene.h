#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"

namespace quillow {

class Engine;
class BoxCollider2D;

// One loaded scene: its root objects in draw order and the templates it clones from. Templates
// live outside the tree: they are never updated, drawn or hit by input.
class Scene {
  public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }

    // A new object at the end of `parent`'s children (or of the roots).
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // A new template root, kept apart from the tree.
    GameObject* CreateTemplate(const std::string& name);
    GameObject* FindTemplate(std::string_view name) const;

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // A name (the first match depth-first from the roots) or a path "A/B/C" from a root.
    GameObject* Find(std::string_view nameOrPath) const;
    // Every object of the tree, depth-first in draw order.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;
    // The first component of type T on an active object, depth-first from the roots, or null.
    template <typename T>
    T* FindObjectOfType() const {
        for (const auto& root : roots_) {
            if (T* t = root->GetComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }

    // Colliders that are enabled and active, in creation order.
    std::vector<BoxCollider2D*>& colliders() { return colliders_; }

  private:
    friend class GameObject;
    friend class Engine;
    Engine& engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<BoxCollider2D*> colliders_;
};

}  // namespace quillow
