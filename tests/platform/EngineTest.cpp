/*
 * Pins down the order in which an engine builds, runs and tears down scenes of objects with
 * components. Tests register a builder function per scene, load it, step frames through a headless
 * host and compare the calls that Recorder components wrote to a shared log. Scene loads and
 * destruction asked for inside callbacks are held back until those callbacks have finished, and
 * much of the code checks that delay. Other tests cover cloning, cached activity, lookup by path
 * and world transforms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/Engine.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

// Points at the running test's log and is null between tests, which is why Recorder checks it
// before writing.
std::vector<std::string>* gLog = nullptr;

// Writes every lifecycle call it gets to the shared log, tagged with its own label.
class Recorder : public Behaviour<Recorder> {
  public:
    // The builders set this after AddComponent returns, so the expected names also show that Awake
    // does not run inside AddComponent during a build.
    std::string label;
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override {
        if (logUpdates)
            Log("Update");
    }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnApplicationPause(bool p) override { Log(p ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Log("Quit"); }
    bool logUpdates = true;

  private:
    void Log(const std::string& what) {
        if (gLog)
            gLog->push_back(label + "." + what);
    }
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { gLog = &log; }
    // The host outlives TearDown, so callbacks that its destruction may still cause find a null
    // log and write nothing.
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
    // Declared after log, so it is destroyed first.
    HeadlessHost host;
};

TEST_F(EngineTest, SceneLoadRunsCreationStepsByExecutionOrderThenEnablesThenStartsOnFirstFrame) {
    host.engine().RegisterScene("A", [](Scene& s) {
        auto* root = s.CreateObject("Root");
        root->AddComponent<Recorder>()->label = "root";
        auto* early = s.CreateObject("Level")->AddComponent<Recorder>();
        early->label = "level";
        // The order is set after the component was added, and after root was. The engine can only
        // honour it by sorting once the builder has returned.
        early->executionOrder = -100;
        auto* hidden = s.CreateObject("Hidden");
        hidden->AddComponent<Recorder>()->label = "hidden";
        hidden->SetActive(false);
    });
    host.engine().LoadScene("A");
    EXPECT_EQ(log, (std::vector<std::string>{"level.Awake", "root.Awake", "level.OnEnable",
                                             "root.OnEnable"}));
    log.clear();
    host.Frame();
    // Execution order shapes the creation steps only: Start and Update come in creation order,
    // root before level. Both Starts run before the first Update.
    EXPECT_EQ(log, (std::vector<std::string>{"root.Start", "level.Start", "root.Update",
                                             "level.Update"}));
    log.clear();
    // Activating an object that was hidden at load runs its missed Awake and OnEnable inside
    // SetActive, with no frame in between.
    host.engine().scene()->Find("Hidden")->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(EngineTest, LoadingAnotherSceneDisablesAndDestroysTheOldOneAndKeepsStatics) {
    static int survivingStatic = 0;
    host.engine().RegisterScene("A", [](Scene& s) {
        s.CreateObject("X")->AddComponent<Recorder>()->label = "a";
        survivingStatic = 7;
    });
    host.engine().RegisterScene(
        "B", [](Scene& s) { s.CreateObject("Y")->AddComponent<Recorder>()->label = "b"; });
    host.engine().LoadScene("A");
    host.Frame();
    log.clear();
    // Outside a frame the switch happens at once. The old scene is fully taken down before the new
    // one's first Awake, so callbacks of the two never mix.
    host.engine().LoadScene("B");
    EXPECT_EQ(log,
              (std::vector<std::string>{"a.OnDisable", "a.OnDestroy", "b.Awake", "b.OnEnable"}));
    EXPECT_EQ(host.engine().activeSceneName(), "B");
    EXPECT_EQ(host.engine().scene()->Find("X"), nullptr);
    EXPECT_EQ(survivingStatic, 7);
    // The level clock starts again at zero, although a frame has already run in scene A.
    EXPECT_DOUBLE_EQ(host.engine().time().timeSinceLevelLoad, 0.0);
}

TEST_F(EngineTest, SceneLoadRequestedInsideAFrameHappensAtItsEnd) {
    host.engine().RegisterScene("A", [](Scene& s) { s.CreateObject("X"); });
    host.engine().RegisterScene("B", [](Scene& s) { s.CreateObject("Y"); });
    host.engine().LoadScene("A");
    struct Loader : Behaviour<Loader> {
        void Update() override {
            // The request comes from a component of the scene being replaced. Switching at once
            // would free this object while its own Update is still running.
            engine().LoadScene("B");
            sawSceneDuringFrame = engine().activeSceneName();
        }
        std::string sawSceneDuringFrame;
    };
    auto* loader = host.engine().scene()->Find("X")->AddComponent<Loader>();
    host.Frame();
    (void)loader;  // freed with scene A
    EXPECT_EQ(host.engine().activeSceneName(), "B");
    // An unknown name throws at the call itself.
    EXPECT_THROW(host.engine().LoadScene("Nope"), std::runtime_error);
}

TEST_F(EngineTest, PauseAndQuitReachActiveComponentsAndCommitTheStore) {
    host.engine().RegisterScene(
        "A", [](Scene& s) { s.CreateObject("X")->AddComponent<Recorder>()->label = "x"; });
    host.engine().LoadScene("A");
    host.Frame();
    log.clear();
    // Makes the store dirty, so the check after the pause proves that pausing wrote it out.
    host.prefs().SetInt("k", 1);
    host.engine().ApplicationPause(true);
    EXPECT_FALSE(host.prefs().Dirty());
    host.engine().ApplicationPause(false);
    host.engine().ApplicationQuit();
    // No frame ran since the log was cleared, so no Update appears. Quitting alone does not
    // disable or destroy the component either.
    EXPECT_EQ(log, (std::vector<std::string>{"x.Pause", "x.Resume", "x.Quit"}));
}

TEST_F(EngineTest, DestroyIsAppliedAtTheEndOfTheFrameAndDelayedDestroyWaits) {
    host.engine().RegisterScene("A", [](Scene& s) {
        auto* parent = s.CreateObject("P");
        parent->AddComponent<Recorder>()->label = "p";
        auto* child = s.CreateObject("C", parent);
        child->AddComponent<Recorder>()->label = "c";
        s.CreateObject("Later")->AddComponent<Recorder>()->label = "later";
    });
    host.engine().LoadScene("A");
    host.Frame();
    for (auto* r : {"P", "P/C", "Later"}) {
        // Silences Update so that the log below holds nothing but the destruction callbacks.
        host.engine().scene()->Find(r)->GetComponent<Recorder>()->logUpdates = false;
    }
    struct Killer : Behaviour<Killer> {
        GameObject* victim = nullptr;
        bool seenAfterRequest = false;
        void Update() override {
            if (victim) {
                engine().Destroy(victim);
                engine().Destroy(victim->GetChild(0));  // listed twice through its parent: harmless
                // The object must still be found right after the request, since removal waits for
                // the end of the frame.
                seenAfterRequest = engine().scene()->Find("P") != nullptr;
                // The object is freed after this frame, so the pointer is dropped before another
                // Update could use it.
                victim = nullptr;
            }
        }
    };
    auto* killer = host.engine().scene()->CreateObject("K")->AddComponent<Killer>();
    killer->victim = host.engine().scene()->Find("P");
    log.clear();
    host.Frame();
    EXPECT_TRUE(killer->seenAfterRequest);
    EXPECT_EQ(host.engine().scene()->Find("P"), nullptr);
    // The whole subtree is disabled before any of it is destroyed, parent first in both passes.
    // The child appears once in each, although it was requested separately too.
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnDestroy",
                                             "c.OnDestroy"}));

    log.clear();
    host.engine().Destroy(host.engine().scene()->Find("Later"), 0.5f);
    // 0.45 s falls short of the 0.5 s delay; the further 0.1 s brings the total to 0.55 s and past
    // it.
    host.RunSeconds(0.45);
    EXPECT_NE(host.engine().scene()->Find("Later"), nullptr);
    host.RunSeconds(0.1);
    EXPECT_EQ(host.engine().scene()->Find("Later"), nullptr);
}

// A worker-like template whose component points at its own child: the clone must point at the copy.
struct Holder : Behaviour<Holder> {
    GameObject* part = nullptr;
    // Remap changes the pointer in place. A component that holds pointers into its own template
    // has to list them here, or its clone would keep pointing at the template's parts.
    void RemapReferences(const CloneMap& map) override { map.Remap(part); }
};

TEST_F(EngineTest, InstantiateClonesATemplateWithItsReferencesRemapped) {
    host.engine().RegisterScene("A", [](Scene& s) {
        auto* t = s.CreateTemplate("Worker");
        auto* hat = s.CreateObject("Hat", t);
        hat->localPosition = {0, 10};
        t->AddComponent<Holder>()->part = hat;
        t->AddComponent<Recorder>()->label = "w";
        s.CreateObject("Field")->localPosition = {100, 0};
    });
    host.engine().LoadScene("A");
    EXPECT_TRUE(log.empty()) << "templates get no lifecycle";
    Scene& s = *host.engine().scene();
    GameObject* field = s.Find("Field");
    // The position given is in world space. Field sits at (100, 0), so (150, 50) becomes a local
    // position of (50, 50).
    GameObject* clone = host.engine().Instantiate(*s.FindTemplate("Worker"), field, {150, 50});
    EXPECT_EQ(clone->parent(), field);
    EXPECT_EQ(clone->position(), (Vec2{150, 50}));
    EXPECT_EQ(clone->localPosition, (Vec2{50, 50}));
    auto* holder = clone->GetComponent<Holder>();
    ASSERT_NE(holder->part, nullptr);
    EXPECT_EQ(holder->part->parent(), clone);
    EXPECT_NE(holder->part, s.FindTemplate("Worker")->GetChild(0));
    EXPECT_EQ(log, (std::vector<std::string>{"w.Awake", "w.OnEnable"}));
    // The clone keeps the template's name, which makes its parts reachable by path from the new
    // parent.
    EXPECT_EQ(s.Find("Field/Worker/Hat"), holder->part);
}

// Activity is cached between changes; every kind of change must reach the grandchild.
TEST_F(EngineTest, AGrandchildFollowsEveryChangeOfItsAncestorsActivity) {
    host.engine().RegisterScene("A", [](Scene& s) {
        auto* top = s.CreateObject("Top");
        auto* mid = s.CreateObject("Mid", top);
        s.CreateObject("Leaf", mid)->AddComponent<Recorder>()->label = "leaf";
        s.CreateObject("Off")->SetActive(false);
    });
    host.engine().LoadScene("A");
    Scene& scene = *host.engine().scene();
    GameObject* top = scene.Find("Top");
    GameObject* mid = scene.Find("Top/Mid");
    GameObject* leaf = scene.Find("Top/Mid/Leaf");
    GameObject* off = scene.Find("Off");
    // One change and the activity the leaf must have afterwards. The steps build on each other, so
    // moving one changes what the later ones start from.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool active;
    };
    const std::vector<Step> steps = {
        {"as built", [] {}, true},
        {"grandparent hidden", [&] { top->SetActive(false); }, false},
        {"grandparent shown", [&] { top->SetActive(true); }, true},
        {"parent moved under a hidden object", [&] { mid->SetParent(off); }, false},
        {"that object shown", [&] { off->SetActive(true); }, true},
        {"parent hidden", [&] { mid->SetActive(false); }, false},
        {"parent shown and moved back",
         [&] {
             mid->SetActive(true);
             mid->SetParent(top);
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Cleared after the change, so OnEnable and OnDisable entries are gone and the log shows
        // only what the frame itself called.
        log.clear();
        host.Frame();
        // Checks the cached flag and the update dispatch separately, as either could go stale
        // without the other.
        EXPECT_EQ(leaf->activeInHierarchy(), step.active);
        const bool updated = std::find(log.begin(), log.end(), "leaf.Update") != log.end();
        EXPECT_EQ(updated, step.active);
    }
}

// The frame skips components without their own Update, never one that has it.
class LateOnly : public Behaviour<LateOnly> {
  public:
    int lateUpdates = 0;
    void LateUpdate() override { ++lateUpdates; }
};

TEST_F(EngineTest, AComponentWithOnlyALateStepGetsItEveryFrame) {
    host.engine().RegisterScene("A",
                                [](Scene& s) { s.CreateObject("X")->AddComponent<LateOnly>(); });
    host.engine().LoadScene("A");
    auto* late = host.engine().scene()->Find("X")->GetComponent<LateOnly>();
    for (int i = 0; i < 3; ++i) {
        host.Frame();
    }
    EXPECT_EQ(late->lateUpdates, 3);
    // Confirms that the component is marked as having no Update, so the three late calls above
    // happened while the engine could skip its update step.
    EXPECT_FALSE(late->state().updates);
}

TEST_F(EngineTest, FindByNameOrPathAndSiblingOrder) {
    host.engine().RegisterScene("A", [](Scene& s) {
        auto* a = s.CreateObject("A");
        auto* b = s.CreateObject("B", a);
        s.CreateObject("Label", b);
        s.CreateObject("Label", a);
    });
    host.engine().LoadScene("A");
    Scene& s = *host.engine().scene();
    EXPECT_EQ(s.Find("Label")->parent()->name, "B");  // depth-first
    EXPECT_EQ(s.Find("A/Label")->parent()->name, "A");
    // A path may start below the root: B is a child of A, and Path still gives the full route.
    EXPECT_EQ(s.Find("B/Label")->Path(), "A/B/Label");
    EXPECT_EQ(s.Find("A/Missing"), nullptr);
    GameObject* a = s.Find("A");
    // Moves the Label directly under A from index 1 to 0, which pushes B to 1.
    a->GetChild(1)->SetSiblingIndex(0);
    EXPECT_EQ(a->GetChild(0)->name, "Label");
    EXPECT_EQ(a->GetChild(1)->GetSiblingIndex(), 1);
}

TEST_F(EngineTest, WorldTransformsComposeScaleRotationAndTranslation) {
    host.engine().RegisterScene("A", [](Scene& s) {
        auto* p = s.CreateObject("P");
        p->localPosition = {100, 0};
        p->localScale = {2, 2};
        p->localRotation = 90;
        s.CreateObject("C", p)->localPosition = {10, 0};
    });
    host.engine().LoadScene("A");
    GameObject* c = host.engine().scene()->Find("C");
    // Scale, then rotation, then translation: (10, 0) doubles to (20, 0), turns by 90 degrees to
    // (0, 20) and shifts by (100, 0) to (100, 20). Another order would give a different point. The
    // tolerance absorbs float rounding in the rotation.
    EXPECT_NEAR(c->position().x, 100.0f, 1e-4);
    EXPECT_NEAR(c->position().y, 20.0f, 1e-4);
    // Setting a world position has to undo the parent's transform: the offset (-100, 0) turns back
    // to (0, 100) and halves to a local (0, 50).
    c->SetPosition({0, 0});
    EXPECT_NEAR(c->position().x, 0.0f, 1e-4);
    EXPECT_NEAR(c->position().y, 0.0f, 1e-4);
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

TEST_F(EngineTest, ABuildThatThrowsLeavesNoSceneAndTheNextLoadWorks) {
    host.engine().RegisterScene("Bad", [](Scene& s) {
        s.CreateObject("Half")->AddComponent<Recorder>()->label = "half";
        throw std::runtime_error("broken scene values");
    });
    host.engine().RegisterScene(
        "Good", [](Scene& s) { s.CreateObject("G")->AddComponent<Recorder>()->label = "g"; });
    EXPECT_THROW(host.engine().LoadScene("Bad"), std::runtime_error);
    // The half-built scene is dropped, not kept as the active one. Its recorder never appears in
    // the log, neither waking nor being destroyed.
    EXPECT_EQ(host.engine().scene(), nullptr);
    host.engine().LoadScene("Good");
    EXPECT_EQ(log, (std::vector<std::string>{"g.Awake", "g.OnEnable"}));
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

// Destroys another object from one of its callbacks.
struct Wrecker : Behaviour<Wrecker> {
    GameObject* victim = nullptr;
    bool onAwake = false;
    bool onDestroy = false;
    bool onPause = false;
    void Awake() override {
        if (onAwake)
            Wreck();
    }
    void OnDestroy() override {
        if (onDestroy)
            Wreck();
    }
    void OnApplicationPause(bool) override {
        if (onPause)
            Wreck();
    }
    // The pointer is not cleared after the request, so a flagged callback may run only while the
    // victim can still exist. The test pauses just once for that reason.
    void Wreck() {
        if (victim != nullptr) {
            engine().Destroy(victim);
        }
    }
};

TEST_F(EngineTest, DestructionAskedForFromCallbacksWaitsUntilTheyHaveAllRun) {
    host.engine().RegisterScene("A", [](Scene& s) {
        auto* a = s.CreateObject("A");
        auto* b = s.CreateObject("B");
        auto* c = s.CreateObject("C", b);
        c->AddComponent<Recorder>()->label = "c";
        auto* w = a->AddComponent<Wrecker>();
        // The victim sits under B and not under A, so A's destruction reaches into another
        // subtree.
        w->victim = c;
        w->onDestroy = true;
        auto* loader = s.CreateObject("Loader")->AddComponent<Wrecker>();
        loader->victim = s.CreateObject("EarlyVictim");
        loader->onAwake = true;
        auto* pauser = s.CreateObject("Pauser")->AddComponent<Wrecker>();
        pauser->victim = s.CreateObject("PauseVictim");
        pauser->onPause = true;
        s.CreateObject("PauseVictim2")->AddComponent<Recorder>()->label = "p";
    });
    host.engine().LoadScene("A");
    // No frame has run yet, so the load itself must carry out what Awake asked for.
    EXPECT_EQ(host.engine().scene()->Find("EarlyVictim"), nullptr)
        << "applied after the creation steps";
    host.Frame();
    // Called between frames, so the request from the pause callback has to be applied by this
    // call, not by a later frame.
    host.engine().ApplicationPause(true);
    EXPECT_EQ(host.engine().scene()->Find("PauseVictim"), nullptr);
    EXPECT_NE(host.engine().scene()->Find("PauseVictim2"), nullptr);
    // A's OnDestroy asks for C, which B's destruction frees in the same step.
    struct BothAtOnce : Behaviour<BothAtOnce> {
        // Keeps the request to one frame; afterwards Find would no longer return A and B.
        bool done = false;
        void Update() override {
            if (!done) {
                done = true;
                engine().Destroy(engine().scene()->Find("A"));
                engine().Destroy(engine().scene()->Find("B"));
            }
        }
    };
    host.engine().scene()->CreateObject("Both")->AddComponent<BothAtOnce>();
    // A and B go in the same pass. While A's OnDestroy asks for C, C is already going with B, so
    // the engine must not be left holding a request for a freed object.
    host.Frame();
    EXPECT_EQ(host.engine().scene()->Find("B"), nullptr);
    EXPECT_EQ(host.engine().scene()->Find("A"), nullptr);
    // Every OnDestroy that destroys others while the whole scene unloads is harmless too.
    auto* last = host.engine().scene()->CreateObject("Last")->AddComponent<Wrecker>();
    last->victim = host.engine().scene()->Find("PauseVictim2");
    last->onDestroy = true;
    // Here the victim goes down with the scene as well, so the request made during unloading must
    // come to nothing and leave no scene behind.
    host.engine().UnloadScene();
    EXPECT_EQ(host.engine().scene(), nullptr);
}

}  // namespace
}  // namespace quillow
