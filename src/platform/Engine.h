#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameTime.h"
#include "platform/HostNotices.h"
#include "platform/ImmediateGui.h"
#include "platform/Input.h"
#include "platform/Platform.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"

namespace quillow {

using SceneBuilder = std::function<void(Scene&)>;

// The host engine: owns the scene, the clock, the scheduler, routines, tweens and input, and runs
// the component lifecycle.
//
// Scene load: the old scene's components get OnDisable and OnDestroy, every delayed call, routine
// and tween ends, the builder creates the new objects and sets their values with no lifecycle
// call, then every component gets Awake in ascending `executionOrder` (ties in creation order),
// and then OnEnable in the same order. Objects created later at run time (clones, AddComponent)
// get Awake and OnEnable at once when they are active.
//
// One frame (Frame):
//   1. the clock advances;
//   2. Start runs for every component that is active and enabled and has not started;
//   3. queued pointer and key input is dispatched;
//   4. Update, in creation order;
//   5. delayed and repeating calls that are due;
//   6. routines waiting for a frame, seconds, a tween or a condition;
//   7. tweens step;
//   8. LateUpdate;
//   9. routines waiting for the end of the frame;
//  10. platform service events are pumped (they arrive here, never inside the call that caused
//  them);
//  11. destruction requested during the frame is applied;
//  12. a requested scene load is applied;
//  13. the preference store commits if anything changed, without waiting for a lock (after a
//      failed commit, it waits 5 s of running time before trying again, so a full disk does not
//      flood the log every frame).
// Pause and quit go to every active component and commit the store at once; forwarding the pause
// to a platform service is the job of the component that owns that service. While commits fail,
// a host notice tells the player why ("Your progress can't be saved: ...").
class Engine {
  public:
    explicit Engine(Platform& platform);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Platform& platform() { return platform_; }
    GameTime& time() { return time_; }
    Input& input() { return input_; }
    Scheduler& scheduler() { return scheduler_; }
    RoutineRunner& routines() { return routines_; }
    TweenManager& tweens() { return tweens_; }
    // Overlays in screen pixels, asked for by a back end each time it draws.
    ImmediateGui& gui() { return gui_; }
    // The host's own lines over the game; drawn in every gui pass.
    HostNotices& notices() { return notices_; }
    Scene* scene() { return scene_.get(); }
    const std::string& activeSceneName() const;

    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return builders_.count(name) != 0; }
    // Loads at once outside a frame; inside one, at the end of it. Unknown names fail fast.
    void LoadScene(const std::string& name);
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // True from a scene load's request until the old scene is gone: its state is on its way out.
    bool sceneChanging() const { return !pendingScene_.empty() || unloading_; }

    void Frame(float seconds);
    void ApplicationPause(bool paused);
    void ApplicationQuit();
    // Ends the current scene's lifecycle without loading another (used at shutdown).
    void UnloadScene();

    // A copy of `source` (a template or any object) under `parent` at a world position.
    GameObject* Instantiate(const GameObject& source, GameObject* parent, Vec2 worldPosition);
    GameObject* Instantiate(const GameObject& source, GameObject* parent);
    // Destroys the object and its subtree at the end of this frame, or after `delay` scaled
    // seconds.
    void Destroy(GameObject* object, float delay = 0.0f);
    // Destroys one component at the end of this frame.
    void DestroyComponent(Component* component);

    // Hooks run whenever a scene unloads (clear shared instances) and after one loads.
    void OnSceneUnloaded(std::function<void()> hook) { unloadHooks_.push_back(std::move(hook)); }

    // --- used by GameObject and Component ---
    void ComponentAdded(Component* component);
    void ActivationChanged(GameObject* object, bool nowActive);
    void ComponentEnabledChanged(Component* component);
    bool inFrame() const { return inFrame_; }
    // Destruction and scene loads wait while callbacks iterate a snapshot of components.
    bool deferring() const { return inFrame_ || deferDepth_ > 0 || unloading_; }
    bool building() const { return building_; }
    int64_t liveComponents() const;

  private:
    void DoLoadScene(const std::string& name);
    // Calls every active and enabled component, then commits the store.
    void ForEachLive(const std::function<void(Component&)>& call);
    void Activate(Component* c);
    // Hides a component: OnDisable, and when its object is going away, the end of its routines.
    void Deactivate(Component* c, bool stopRoutines);
    // Applies destruction and a scene load that waited for the callbacks to finish.
    void ApplyDeferred();
    void ApplyDestroys();
    void DestroyNow(GameObject* object);
    void ForgetComponent(Component* c);
    void Compact();
    // Shows or hides the notice of a save that cannot be written after a commit attempt.
    void NoteCommit();

    Platform& platform_;
    GameTime time_;
    Input input_;
    Scheduler scheduler_;
    RoutineRunner routines_;
    TweenManager tweens_;
    ImmediateGui gui_;
    HostNotices notices_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, SceneBuilder> builders_;
    std::string pendingScene_;
    // A component with its creation serial, which stays when the component is gone: lists of
    // slots stay sorted by serial, so finding a component in one is a binary search.
    struct Slot {
        Component* component;
        uint64_t serial;
    };
    // Registers a new component (its serial already set) in every list.
    void Register(Component* c);
    // Drops the slots from `serial` on (a scene build that failed).
    void ForgetFrom(uint64_t serial);
    // Removes the slots that are empty or whose component no longer needs that step.
    template <typename Keep>
    static void Sweep(std::vector<Slot>& list, Keep keep);

    std::vector<Slot> components_;  // creation order; null where destroyed
    size_t nullCount_ = 0;
    // The frame's steps visit only these, in creation order: components not yet started, and
    // those not yet known to lack an Update or a LateUpdate (the base class's empty step
    // clears the flag the first time it runs). Destroyed ones are emptied at once.
    std::vector<Slot> unstarted_;
    std::vector<Slot> updaters_;
    std::vector<Slot> lateUpdaters_;
    std::vector<std::pair<double, GameObject*>> delayedDestroys_;
    std::vector<GameObject*> pendingDestroys_;
    std::vector<Component*> pendingComponentDestroys_;
    std::vector<std::function<void()>> unloadHooks_;
    uint64_t nextSerial_ = 1;
    bool inFrame_ = false;
    bool building_ = false;
    bool unloading_ = false;
    int deferDepth_ = 0;
    double nextCommitAttempt_ = 0.0;
};

}  // namespace quillow
