/*
 * Runs one scene at a time: builds it, takes its components through their callbacks, copies and
 * destroys objects, and tears everything down again. Components enter slot lists under rising
 * serials, and Frame walks those lists in a fixed order: Start, input, Update, scheduler,
 * routines, tweens, LateUpdate, end-of-frame routines. Queued destruction and a deferred scene
 * load are applied after those steps. A destroyed component only has its slots emptied, so index
 * loops stay valid until a later sweep removes them.
 */
#include "platform/Engine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace quillow {

Engine::Engine(Platform& platform) : platform_(platform) {
    gui_.SetHostPass([this](ImmediateGui& gui) { notices_.AddLabels(gui, time_.unscaledTime); });
}

namespace {
constexpr const char* kSaveNotice = "save";
}  // namespace

void Engine::NoteCommit() {
    const SaveFailure failure = platform_.prefs->LastFailure();
    if (failure == SaveFailure::None) {
        notices_.Hide(kSaveNotice);
    } else {
        notices_.Show(kSaveNotice, SaveFailureNotice(failure), time_.unscaledTime);
    }
}

Engine::~Engine() {
    UnloadScene();
}

const std::string& Engine::activeSceneName() const {
    static const std::string none;
    return scene_ ? scene_->name() : none;
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

// The name is checked before any deferral, so an unknown one throws at the caller and not later
// from a frame's end. Of two deferred loads the later name wins.
void Engine::LoadScene(const std::string& name) {
    if (builders_.count(name) == 0) {
        throw std::runtime_error("no scene named \"" + name + "\" is registered");
    }
    if (deferring()) {
        pendingScene_ = name;
        return;
    }
    DoLoadScene(name);
}

// Two passes, so every OnDisable comes before the first OnDestroy. While unloading_ is set,
// DestroyComponent ignores requests, because the whole scene is going anyway. Without a scene
// nothing happens, and the hooks do not run.
void Engine::UnloadScene() {
    if (!scene_) {
        return;
    }
    unloading_ = true;
    // Snapshot: OnDestroy handlers may look at other components but never add to this scene.
    std::vector<Component*> live;
    for (const Slot& slot : components_) {
        if (slot.component != nullptr) {
            live.push_back(slot.component);
        }
    }
    for (Component* c : live) {
        if (c->state().enabledCalled) {
            c->state().enabledCalled = false;
            c->OnDisable();
        }
    }
    for (Component* c : live) {
        if (c->state().awoken) {
            c->OnDestroy();
        }
        c->state().destroyed = true;
    }
    scheduler_.Clear();
    routines_.Clear();
    tweens_.KillAll();
    gui_.Clear();
    input_.Reset();
    // The lists and queues below hold raw pointers into the scene, so they are emptied before
    // scene_.reset() frees it.
    components_.clear();
    unstarted_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    nullCount_ = 0;
    delayedDestroys_.clear();
    pendingDestroys_.clear();
    pendingComponentDestroys_.clear();
    scene_.reset();
    unloading_ = false;
    for (auto& hook : unloadHooks_) {
        hook();
    }
}

// The builder fills the scene while building_ keeps ComponentAdded from activating anything; then
// Awake runs over the sorted components, and OnEnable only after that whole pass. A load deferred
// meanwhile is picked up by the closing ApplyDeferred.
void Engine::DoLoadScene(const std::string& requested) {
    const std::string name = requested;  // may refer to pendingScene_, cleared next
    pendingScene_.clear();
    UnloadScene();
    scene_ = std::make_unique<Scene>(*this, name);
    time_.timeSinceLevelLoad = 0.0;
    building_ = true;
    const size_t first = components_.size();
    const uint64_t firstSerial = nextSerial_;
    try {
        builders_.at(name)(*scene_);
    } catch (...) {
        // A half-built scene never runs: drop it and let the caller report the failure.
        building_ = false;
        ForgetFrom(firstSerial);
        scene_.reset();
        throw;
    }
    building_ = false;
    std::vector<Component*> built;
    built.reserve(components_.size() - first);
    for (size_t i = first; i < components_.size(); ++i) {
        built.push_back(components_[i].component);
    }
    // Stable, so components with equal executionOrder keep their creation order: orders 5, 0, 0
    // run as second, third, first.
    std::stable_sort(built.begin(), built.end(), [](Component* a, Component* b) {
        return a->executionOrder < b->executionOrder;
    });
    // The creation steps walk a snapshot: destruction they ask for waits until all have run.
    ++deferDepth_;
    for (Component* c : built) {
        // The flag is set before the call, so a handler that activates objects cannot start a
        // second Awake. It may already be set, since Instantiate activates its copies even during
        // a build.
        if (!c->state().destroyed && !c->state().awoken && c->gameObject->activeInHierarchy()) {
            c->state().awoken = true;
            c->Awake();
        }
    }
    for (Component* c : built) {
        if (!c->state().destroyed && c->state().awoken && c->enabled() &&
            !c->state().enabledCalled && c->gameObject->activeInHierarchy()) {
            c->state().enabledCalled = true;
            c->OnEnable();
        }
    }
    --deferDepth_;
    ApplyDeferred();
}

// The serial must be set before Register, which copies it into the slots. During a build the
// callbacks wait for the passes in DoLoadScene.
void Engine::ComponentAdded(Component* component) {
    component->state().serial = nextSerial_++;
    Register(component);
    if (!building_) {
        Activate(component);
    }
}

// Repeated calls change nothing, thanks to the two flags. Awake needs only an active object, so a
// disabled component still gets it. The second test looks again because Awake itself may disable,
// deactivate or destroy the component.
void Engine::Activate(Component* c) {
    if (c->state().destroyed || !c->gameObject->activeInHierarchy()) {
        return;
    }
    if (!c->state().awoken) {
        c->state().awoken = true;
        c->Awake();
    }
    if (c->enabled() && !c->state().enabledCalled && !c->state().destroyed &&
        c->gameObject->activeInHierarchy()) {
        c->state().enabledCalled = true;
        c->OnEnable();
    }
}

void Engine::Deactivate(Component* c, bool stopRoutines) {
    // OnDisable is paired with an OnEnable that ran; a component that was never enabled gets
    // neither.
    if (c->state().enabledCalled) {
        c->state().enabledCalled = false;
        c->OnDisable();
    }
    // Disabling only the component leaves its routines running, as on the designed-for host.
    if (stopRoutines) {
        routines_.StopAll(c);
    }
}

void Engine::ApplyDeferred() {
    if (deferring()) {
        return;
    }
    ApplyDestroys();
    Compact();
    if (!pendingScene_.empty()) {
        DoLoadScene(pendingScene_);
    }
}

void Engine::ActivationChanged(GameObject* object, bool nowActive) {
    if (building_) {
        return;
    }
    std::vector<Component*> affected;
    object->ForEachInTree([&](GameObject& o) {
        for (const auto& c : o.components()) {
            affected.push_back(c.get());
        }
    });
    for (Component* c : affected) {
        if (c->state().serial == 0) {
            continue;  // not registered (template)
        }
        // An earlier callback may have switched the object back, so both branches go by the
        // current state; Activate makes that check itself.
        if (nowActive) {
            Activate(c);
        } else if (!c->gameObject->activeInHierarchy()) {
            Deactivate(c, true);
        }
    }
}

void Engine::ComponentEnabledChanged(Component* c) {
    if (building_ || c->state().serial == 0) {
        return;
    }
    if (c->enabled()) {
        Activate(c);
    } else {
        Deactivate(c, false);
    }
}

int64_t Engine::liveComponents() const {
    return static_cast<int64_t>(components_.size() - nullCount_);
}

void Engine::Frame(float seconds) {
    if (!scene_) {
        return;
    }
    inFrame_ = true;
    time_.Advance(seconds);
    routines_.BeginFrame();

    // Each step visits what its list held when the frame began, as the frame's order says:
    // components made during the frame wait for the next one.
    const size_t startCount = unstarted_.size();
    const size_t updateCount = updaters_.size();
    const size_t lateCount = lateUpdaters_.size();
    bool started = false;
    // A component that is not active yet stays in unstarted_ and is tried again next frame; Update
    // and LateUpdate pass it over until Start has run.
    for (size_t i = 0; i < startCount; ++i) {
        Component* c = unstarted_[i].component;
        if (c != nullptr && !c->state().started && c->state().awoken && c->isActiveAndEnabled()) {
            c->state().started = true;
            started = true;
            c->Start();
        }
    }
    if (started) {
        Sweep(unstarted_, [](const Component& c) { return !c.state().started; });
    }

    input_.Dispatch(*scene_);

    bool lacking = false;
    for (size_t i = 0; i < updateCount; ++i) {
        Component* c = updaters_[i].component;
        if (c != nullptr && c->state().updates && c->state().started && c->isActiveAndEnabled()) {
            c->Update();
            // A component whose updates flag is off after its Update leaves the list; the sweep is
            // paid for only in frames where that happens.
            lacking = lacking || !c->state().updates;
        }
    }
    if (lacking) {
        Sweep(updaters_, [](const Component& c) { return c.state().updates; });
    }

    scheduler_.Run(time_.time);
    routines_.RunFrame(time_.time, time_.unscaledTime);
    tweens_.Advance(time_.deltaTime, time_.unscaledDeltaTime);

    lacking = false;
    for (size_t i = 0; i < lateCount && i < lateUpdaters_.size(); ++i) {
        Component* c = lateUpdaters_[i].component;
        if (c != nullptr && c->state().lateUpdates && c->state().started &&
            c->isActiveAndEnabled()) {
            c->LateUpdate();
            lacking = lacking || !c->state().lateUpdates;
        }
    }
    if (lacking) {
        Sweep(lateUpdaters_, [](const Component& c) { return c.state().lateUpdates; });
    }

    routines_.RunEndOfFrame(time_.time, time_.unscaledTime);

    if (platform_.ads != nullptr) {
        platform_.ads->Pump();
    }

    // Due times count time_.time: a delay of 0.5 given at time 10 ends with the first frame whose
    // time is at least 10.5. An object may be listed twice after this; ApplyDestroys keeps one
    // entry.
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (it->first <= time_.time) {
            pendingDestroys_.push_back(it->second);
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    ApplyDestroys();
    Compact();
    input_.EndFrame();
    inFrame_ = false;

    if (!pendingScene_.empty()) {
        DoLoadScene(pendingScene_);
    }
    // After a failed commit the next try waits 5 unscaled seconds: a failure at 100 is retried at
    // 105 or later. NoteCommit follows a success too, which is how an old notice comes down.
    if (platform_.prefs != nullptr && platform_.prefs->Dirty() &&
        time_.unscaledTime >= nextCommitAttempt_) {
        if (!platform_.prefs->CommitWithoutWaiting()) {
            nextCommitAttempt_ = time_.unscaledTime + 5.0;
        }
        NoteCommit();
    }
}

// Calls the components that were active at the start, passing over any destroyed before their
// turn. The commit comes afterwards, to include what the handlers wrote, and ignores the retry
// delay that Frame keeps.
void Engine::ForEachLive(const std::function<void(Component&)>& call) {
    // Snapshot: a handler may destroy or create components.
    std::vector<Component*> live;
    for (const Slot& slot : components_) {
        if (slot.component != nullptr && slot.component->isActiveAndEnabled()) {
            live.push_back(slot.component);
        }
    }
    ++deferDepth_;
    for (Component* c : live) {
        if (!c->state().destroyed) {
            call(*c);
        }
    }
    --deferDepth_;
    if (platform_.prefs != nullptr) {
        platform_.prefs->Commit();
        NoteCommit();
    }
    ApplyDeferred();
}

void Engine::ApplicationPause(bool paused) {
    ForEachLive([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::ApplicationQuit() {
    ForEachLive([](Component& c) { c.OnApplicationQuit(); });
}

namespace {
std::unique_ptr<GameObject> CloneTree(const GameObject& src, CloneMap& map, Scene* scene,
                                      std::vector<Component*>& made);
}  // namespace

GameObject* Engine::Instantiate(const GameObject& source, GameObject* parent) {
    return Instantiate(source, parent, source.position());
}

// The steps depend on each other. The whole tree is cloned before references are remapped, since a
// component may refer to one copied after it. The copy is attached before its world position is
// set, and all components are registered before the first Awake.
GameObject* Engine::Instantiate(const GameObject& source, GameObject* parent, Vec2 worldPosition) {
    if (!scene_) {
        throw std::logic_error("Instantiate with no scene loaded");
    }
    CloneMap map;
    std::vector<Component*> made;
    auto copy = CloneTree(source, map, scene_.get(), made);
    for (Component* c : made) {
        c->RemapReferences(map);
    }
    GameObject* raw = copy.get();
    raw->parent_ = parent;
    GameObject::ActivationChanged();
    if (parent != nullptr) {
        parent->children_.push_back(std::move(copy));
    } else {
        scene_->roots_.push_back(std::move(copy));
    }
    raw->SetPosition(worldPosition);
    for (Component* c : made) {
        c->state().serial = nextSerial_++;
        Register(c);
    }
    if (raw->activeInHierarchy()) {
        for (Component* c : made) {
            Activate(c);
        }
    }
    return raw;
}

namespace {
// Copies depth first, a node's own components before its children's, and that order in made
// becomes the serial order. The map pairs each source object and component with its copy. Serials
// and callbacks are left to Instantiate.
std::unique_ptr<GameObject> CloneTree(const GameObject& src, CloneMap& map, Scene* scene,
                                      std::vector<Component*>& made) {
    auto o = std::make_unique<GameObject>(src.name);
    o->tag = src.tag;
    o->localPosition = src.localPosition;
    o->localScale = src.localScale;
    o->localRotation = src.localRotation;
    o->size = src.size;
    o->SetActiveRaw(src.activeSelf());
    o->SetSceneRaw(scene);
    map.AddObject(&src, o.get());
    for (const auto& c : src.components()) {
        auto copy = c->Clone();
        copy->gameObject = o.get();
        map.AddComponent(c.get(), copy.get());
        made.push_back(copy.get());
        o->PushComponentRaw(std::move(copy));
    }
    for (const auto& child : src.children()) {
        o->PushChildRaw(CloneTree(*child, map, scene, made));
    }
    return o;
}
}  // namespace

// A positive delay only notes a due time. Otherwise the object waits for the frame's end, or
// outside a frame is destroyed at once, so the pointer may be dead when this returns.
void Engine::Destroy(GameObject* object, float delay) {
    if (object == nullptr || object->destroyed_) {
        return;
    }
    if (delay > 0.0f) {
        delayedDestroys_.emplace_back(time_.time + delay, object);
        return;
    }
    if (std::find(pendingDestroys_.begin(), pendingDestroys_.end(), object) ==
        pendingDestroys_.end()) {
        pendingDestroys_.push_back(object);
    }
    if (!inFrame_) {
        ApplyDestroys();
        Compact();
    }
}

void Engine::DestroyComponent(Component* component) {
    if (component == nullptr || component->state().destroyed) {
        return;
    }
    if (unloading_) {
        return;
    }
    pendingComponentDestroys_.push_back(component);
    if (!deferring()) {
        ApplyDestroys();
        Compact();
    }
}

// Works in rounds until both queues are empty, since callbacks can queue more. Listed components
// go before listed objects, because freeing an object frees its components too.
void Engine::ApplyDestroys() {
    // Destruction asked for from the callbacks below joins the next round of this loop.
    ++deferDepth_;
    while (!pendingDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        auto components = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (Component* c : components) {
            if (c->state().destroyed) {
                continue;
            }
            Deactivate(c, true);
            if (c->state().awoken) {
                c->OnDestroy();
            }
            tweens_.KillComponent(c);
            ForgetComponent(c);
            GameObject* owner = c->gameObject;
            auto& list = owner->components_;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [c](const auto& p) { return p.get() == c; }),
                       list.end());
            // Rebuilt from the components left, because roles may be shared: clearing the removed
            // one's bits could take away a role another still provides.
            owner->pointerRoles_ = 0;
            for (const auto& left : list) {
                owner->pointerRoles_ |= left->pointerRole();
            }
        }
        auto objects = std::move(pendingDestroys_);
        pendingDestroys_.clear();
        // Every pointer in the list is still valid here; drop those whose ancestor is also listed.
        std::unordered_set<GameObject*> listed(objects.begin(), objects.end());
        std::vector<GameObject*> tops;
        // With a parent and its child both listed, only the parent is kept, as it takes the child
        // along. The find drops repeated entries.
        for (GameObject* o : objects) {
            bool underListed = false;
            for (GameObject* p = o->parent_; p != nullptr; p = p->parent_) {
                if (listed.count(p) != 0) {
                    underListed = true;
                    break;
                }
            }
            if (!underListed && !o->destroyed_ &&
                std::find(tops.begin(), tops.end(), o) == tops.end()) {
                tops.push_back(o);
            }
        }
        // Decided before anything is freed: destroying one object frees its listed descendants.
        // Marking every subtree first makes a Destroy asked for from a callback below ignore
        // objects that are already on their way out.
        for (GameObject* o : tops) {
            o->ForEachInTree([](GameObject& d) { d.destroyed_ = true; });
        }
        for (GameObject* o : tops) {
            DestroyNow(o);
        }
    }
    --deferDepth_;
}

// Runs OnDisable over the whole tree before the first OnDestroy, then clears what tweens, input
// and the delayed list hold on it. Components with serial 0 are unregistered and get no callbacks.
// The object is freed on return.
void Engine::DestroyNow(GameObject* object) {
    std::vector<GameObject*> tree;
    object->ForEachInTree([&](GameObject& o) {
        o.destroyed_ = true;
        tree.push_back(&o);
    });
    for (GameObject* o : tree) {
        for (const auto& c : o->components()) {
            if (c->state().serial != 0 && c->state().enabledCalled) {
                c->state().enabledCalled = false;
                c->OnDisable();
            }
        }
    }
    for (GameObject* o : tree) {
        for (const auto& c : o->components()) {
            if (c->state().serial != 0 && c->state().awoken && !c->state().destroyed) {
                c->OnDestroy();
            }
            ForgetComponent(c.get());
        }
        tweens_.KillTarget(o);
        input_.Forget(o);
        // A delayed entry left behind would point at freed memory when its time came.
        delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                              [o](const auto& d) { return d.second == o; }),
                               delayedDestroys_.end());
    }
    // The owning pointer sits in the parent or, for a root, in the scene; erasing it frees the
    // whole subtree.
    auto& list = object->parent_ ? object->parent_->children_ : object->scene_->roots_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [object](const auto& p) { return p.get() == object; }),
               list.end());
}

// Slots are emptied and not erased, because Frame may be walking these lists by index. An emptied
// slot keeps its serial, so the binary search still works: among serials 3, 7 and 9, looking for 7
// lands on the second slot.
void Engine::ForgetComponent(Component* c) {
    c->state().destroyed = true;
    scheduler_.CancelAll(c);
    routines_.StopAll(c);
    if (c->state().serial == 0) {
        return;
    }
    const uint64_t serial = c->state().serial;
    const auto empty = [c, serial](std::vector<Slot>& list) {
        auto it = std::lower_bound(list.begin(), list.end(), serial,
                                   [](const Slot& s, uint64_t v) { return s.serial < v; });
        if (it != list.end() && it->component == c) {
            it->component = nullptr;
            return true;
        }
        return false;
    };
    if (empty(components_)) {
        ++nullCount_;
    }
    empty(unstarted_);
    empty(updaters_);
    empty(lateUpdaters_);
}

// Callers assign a rising serial just before, so appending keeps each list sorted. Components
// without the matching flag stay out of a step list and cost the frame nothing there.
void Engine::Register(Component* c) {
    const Slot slot{c, c->state().serial};
    components_.push_back(slot);
    if (!c->state().started) {
        unstarted_.push_back(slot);
    }
    if (c->state().updates) {
        updaters_.push_back(slot);
    }
    if (c->state().lateUpdates) {
        lateUpdaters_.push_back(slot);
    }
}

// Drops the slots of a failed build without any callbacks. The lists are sorted by serial, so
// these form the tail. nullCount_ is counted again because some dropped slots may have been empty.
void Engine::ForgetFrom(uint64_t serial) {
    for (std::vector<Slot>* list : {&components_, &unstarted_, &updaters_, &lateUpdaters_}) {
        auto it = std::lower_bound(list->begin(), list->end(), serial,
                                   [](const Slot& s, uint64_t v) { return s.serial < v; });
        list->erase(it, list->end());
    }
    nullCount_ =
        static_cast<size_t>(std::count_if(components_.begin(), components_.end(),
                                          [](const Slot& s) { return s.component == nullptr; }));
}

// Removes emptied slots along with those keep rejects, and preserves the order that the binary
// searches need. It suits the step lists only: on components_ it would leave nullCount_ wrong.
template <typename Keep>
void Engine::Sweep(std::vector<Slot>& list, Keep keep) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&keep](const Slot& s) {
                                  return s.component == nullptr || !keep(*s.component);
                              }),
               list.end());
}

// Waits until more than 64 slots are empty and they exceed a quarter of the list: 70 of 200
// compacts (280 > 200), 70 of 300 does not. Indices shift, so it must not run while a loop walks
// these lists.
void Engine::Compact() {
    if (nullCount_ > 64 && nullCount_ * 4 > components_.size()) {
        components_.erase(std::remove_if(components_.begin(), components_.end(),
                                         [](const Slot& s) { return s.component == nullptr; }),
                          components_.end());
        nullCount_ = 0;
        // Emptied slots of the step lists go too; the frame sweeps them only when it drops one.
        for (std::vector<Slot>* list : {&unstarted_, &updaters_, &lateUpdaters_}) {
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [](const Slot& s) { return s.component == nullptr; }),
                        list->end());
        }
    }
}

}  // namespace quillow
