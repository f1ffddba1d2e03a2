/*
 * Owns a scene's objects as trees of unique_ptr and looks them up by name or path. Live objects
 * hang from roots_ and templates are held in a separate list, so Find and ForEachObject do not
 * reach templates. The raw pointers handed out are borrowed from these trees.
 */
#include "platform/Scene.h"

#include "platform/Engine.h"

namespace quillow {

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Children before parents is not needed: unique_ptr trees free themselves; colliders list only
    // points into them.
    colliders_.clear();
    roots_.clear();
    templates_.clear();
}

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(name);
    GameObject* raw = owned.get();
    raw->scene_ = this;
    raw->parent_ = parent;
    GameObject::ActivationChanged();
    if (parent != nullptr) {
        // A child made under a template belongs to that template, so the flag is passed down from
        // the parent.
        raw->isTemplate_ = parent->isTemplate_;
        parent->children_.push_back(std::move(owned));
    } else {
        roots_.push_back(std::move(owned));
    }
    return raw;
}

GameObject* Scene::CreateTemplate(const std::string& name) {
    auto owned = std::make_unique<GameObject>(name);
    GameObject* raw = owned.get();
    raw->scene_ = this;
    raw->isTemplate_ = true;
    templates_.push_back(std::move(owned));
    return raw;
}

// With duplicate names the template created first wins.
GameObject* Scene::FindTemplate(std::string_view name) const {
    for (const auto& t : templates_) {
        if (t->name == name) {
            return t.get();
        }
    }
    return nullptr;
}

namespace {
// Matches the path from its last segment upwards, one parent per segment. "Panel/Button" fits a
// Button whose parent is Panel, at whatever depth Panel sits; running out of parents first is a
// mismatch.
bool PathEndsWith(const GameObject& object, std::string_view path) {
    const GameObject* o = &object;
    while (!path.empty()) {
        if (o == nullptr) {
            return false;
        }
        const size_t slash = path.rfind('/');
        const std::string_view last =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (o->name != last) {
            return false;
        }
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
        o = o->parent();
    }
    return true;
}

// Tests an object before its children and its children before the next sibling, so the earliest
// match in draw order is returned.
GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view path) {
    for (const auto& o : list) {
        if (PathEndsWith(*o, path)) {
            return o.get();
        }
        if (GameObject* found = FindIn(o->children(), path)) {
            return found;
        }
    }
    return nullptr;
}
}  // namespace

GameObject* Scene::Find(std::string_view nameOrPath) const {
    // An empty path would match the first object tested, because PathEndsWith has no segment left
    // to refuse.
    if (nameOrPath.empty()) {
        return nullptr;
    }
    return FindIn(roots_, nameOrPath);
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    // Indexing, with the size read again each turn, lets the visitor add roots: growth would
    // invalidate iterators, and the added roots are visited too.
    for (size_t i = 0; i < roots_.size(); ++i) {
        roots_[i]->ForEachInTree(visit);
    }
}

}  // namespace quillow
