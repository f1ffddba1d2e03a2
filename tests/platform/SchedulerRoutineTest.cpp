/*
 * Checks when delayed calls and coroutines attached to components run, pause and end. The fixture
 * loads a scene with two objects, A and B, each holding a Probe. Tests schedule callbacks or start
 * routines on those, step the headless host by frames or seconds, and then compare a log or
 * counter with what should have happened. Callbacks and routines write through references and
 * pointers into the test, so an endless routine has to be ended by unloading the scene before the
 * test body returns.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

struct Probe : Behaviour<Probe> {};

class TimedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.engine().RegisterScene("S", [](Scene& s) {
            s.CreateObject("A")->AddComponent<Probe>();
            s.CreateObject("B")->AddComponent<Probe>();
        });
        host.engine().LoadScene("S");
        a = host.engine().scene()->Find("A")->GetComponent<Probe>();
        b = host.engine().scene()->Find("B")->GetComponent<Probe>();
    }
    HeadlessHost host;
    Probe* a = nullptr;
    Probe* b = nullptr;
    std::vector<std::string> calls;
};

TEST_F(TimedTest, DelayedCallsRunInDueOrderOnceTheirTimeHasPassed) {
    a->Invoke("Late", 0.5f, [&] { calls.push_back("Late"); });
    b->Invoke("Early", 0.2f, [&] { calls.push_back("Early"); });
    // Shares its due time with b's call, which was scheduled first, so the expected order also
    // fixes the tie-break: equal times run in scheduling order, even across components.
    a->Invoke("Early", 0.2f, [&] { calls.push_back("EarlyA"); });
    host.RunSeconds(0.18);
    EXPECT_TRUE(calls.empty());
    host.RunSeconds(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"Early", "EarlyA"}));
    host.RunSeconds(0.3);
    EXPECT_EQ(calls.back(), "Late");
}

TEST_F(TimedTest, CancellingOneNameKeepsTheOthersAndCancelAllDropsEverything) {
    a->Invoke("X", 0.1f, [&] { calls.push_back("X"); });
    a->Invoke("Y", 0.1f, [&] { calls.push_back("Y"); });
    b->Invoke("X", 0.1f, [&] { calls.push_back("bX"); });
    a->CancelInvoke("X");
    // Cancelling by name reaches only the calls of that component: a still has "Y", and b's own
    // "X" runs later.
    EXPECT_FALSE(a->IsInvoking("X"));
    EXPECT_TRUE(a->IsInvoking("Y"));
    host.RunSeconds(0.2);
    EXPECT_EQ(calls, (std::vector<std::string>{"Y", "bX"}));
    a->InvokeRepeating("R", 0.0f, 0.1f, [&] { calls.push_back("R"); });
    host.Frames(1);
    // The zero delay let "R" run once in the single frame above. Without this cancel, the next
    // second would add about ten more at one per 0.1 s.
    a->CancelInvoke();
    host.RunSeconds(1.0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "R"), 1);
}

TEST_F(TimedTest, SchedulingANameAgainAddsASecondCallUntilCancelled) {
    a->Invoke("Tick", 0.1f, [&] { calls.push_back("first"); });
    // A name is a label rather than a unique key, so this neither replaces nor moves the call due
    // at 0.1 s.
    a->Invoke("Tick", 0.3f, [&] { calls.push_back("second"); });
    host.RunSeconds(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    a->Invoke("Tick", 0.1f, [&] { calls.push_back("dropped"); });
    a->CancelInvoke("Tick");
    a->Invoke("Tick", 0.1f, [&] { calls.push_back("kept"); });
    host.RunSeconds(0.2);
    EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));
}

TEST_F(TimedTest, CallsOfADestroyedComponentNeverRun) {
    a->Invoke("Boom", 0.1f, [&] { calls.push_back("Boom"); });
    a->InvokeRepeating("Rep", 0.0f, 0.05f, [&] { calls.push_back("Rep"); });
    // No frame has run yet, so even the repeating call with zero delay has had no chance to fire.
    // The size check below shows the entries are removed, not just skipped.
    host.engine().Destroy(a->gameObject);
    host.RunSeconds(0.5);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(host.engine().scheduler().size(), 0u);
}

TEST_F(TimedTest, DelayedCallsKeepRunningWhileTheObjectIsHiddenButFollowTheTimeScale) {
    a->Invoke("Hidden", 0.1f, [&] { calls.push_back("Hidden"); });
    a->gameObject->SetActive(false);
    host.engine().time().timeScale = 0.5f;
    host.RunSeconds(0.15);
    EXPECT_TRUE(calls.empty()) << "only 0.075 s of scaled time has passed";
    // Now 0.25 s of real time has passed, which is 0.125 s at half speed and so beyond the 0.1 s
    // delay.
    host.RunSeconds(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Hidden"}));
}

// Both parameters are references kept in the coroutine's frame, so the log and the clock must
// outlive the routine. Reading frameCount after each wait records the frame it resumed on.
Routine Steps(std::vector<std::string>& log, const GameTime& t) {
    log.push_back("start");
    co_await NextFrame();
    log.push_back("frame " + std::to_string(t.frameCount));
    co_await WaitForSeconds(0.5);
    log.push_back("seconds " + std::to_string(t.frameCount));
    co_await EndOfFrame();
    log.push_back("end of frame " + std::to_string(t.frameCount));
}

TEST_F(TimedTest, RoutineWaitsForFramesSecondsAndTheEndOfTheFrame) {
    host.SetFrameSeconds(0.1f);
    a->StartRoutine(Steps(calls, host.engine().time()));
    // StartRoutine runs the body at once up to its first co_await, before any frame is stepped.
    EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
    host.Frames(1);
    EXPECT_EQ(calls.back(), "frame 1");
    // The wait began in frame 1, so frames 2 to 5 supply 0.4 s and frame 6 completes the 0.5 s.
    // The end-of-frame wait then finishes within that same frame.
    host.Frames(4);
    EXPECT_EQ(calls.size(), 2u) << "0.4 s of 0.5 s";
    host.Frames(1);
    EXPECT_EQ(calls[2], "seconds 6");
    EXPECT_EQ(calls[3], "end of frame 6");
    EXPECT_EQ(host.engine().routines().size(), 0u);
}

// Clears the flag when the coroutine frame holding it is destroyed, which makes the freeing of a
// suspended routine visible from outside.
struct Guarded {
    bool* alive;
    ~Guarded() { *alive = false; }
};

Routine Forever(bool* alive, int* ticks) {
    Guarded g{alive};
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

TEST_F(TimedTest, HidingTheOwnerEndsItsRoutinesAndFreesTheirLocals) {
    bool alive = true;
    int ticks = 0;
    a->StartRoutine(Forever(&alive, &ticks));
    b->StartRoutine(Forever(&alive, &ticks));  // shares the flag only to count destructions
    host.Frames(2);
    // Each routine ticks once on starting and once in each of the two frames: 2 + 2 * 2 = 6.
    EXPECT_EQ(ticks, 6);
    a->gameObject->SetActive(false);
    host.Frames(2);
    EXPECT_EQ(ticks, 8) << "only b still ticks";
    EXPECT_FALSE(alive);
    a->gameObject->SetActive(true);
    host.Frames(1);
    EXPECT_EQ(ticks, 9) << "showing again does not revive a routine";
    host.engine().UnloadScene();  // b's routine points at this test's locals
}

Routine SelfStopping(Component* owner, int* after) {
    co_await NextFrame();
    owner->gameObject->SetActive(false);
    ++*after;  // still running on its own frame: the routine is freed once it suspends
    co_await NextFrame();
    ++*after;
}

TEST_F(TimedTest, ARoutineThatHidesItsOwnObjectFinishesItsStepSafely) {
    int after = 0;
    a->StartRoutine(SelfStopping(a, &after));
    host.Frames(3);
    // The increment after hiding counts, but the one after the second co_await is never reached,
    // because the routine is freed at that suspension.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(host.engine().routines().size(), 0u);
}

Routine UntilTween(TweenPtr t, int* done) {
    co_await WaitForTween(t);
    ++*done;
}

TEST_F(TimedTest, RoutineWaitsForATweenToComplete) {
    int done = 0;
    auto t = host.engine().tweens().Move(a->gameObject, {100, 0}, 0.25f);
    a->StartRoutine(UntilTween(t, &done));
    host.RunSeconds(0.2);
    EXPECT_EQ(done, 0);
    host.RunSeconds(0.1);
    EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

Routine CountFrames(const GameTime& t, std::vector<int64_t>* frames) {
    frames->push_back(t.frameCount);
    co_await NextFrame();
    frames->push_back(t.frameCount);
}

struct StartsInUpdate : Behaviour<StartsInUpdate> {
    std::vector<int64_t> frames;
    bool started = false;
    void Update() override {
        if (!started) {
            // Set before starting, so later updates do not launch a second routine that would add
            // its own frame numbers.
            started = true;
            StartRoutine(CountFrames(Time(), &frames));
        }
    }
};

TEST_F(TimedTest, NextFrameFromUpdateResumesOnTheFollowingFrame) {
    auto* s = a->gameObject->AddComponent<StartsInUpdate>();
    host.Frames(1);
    // The routine logs frame 1 as it starts inside Update. A second 1 here would mean NextFrame
    // had resumed within the frame that began the wait.
    EXPECT_EQ(s->frames, (std::vector<int64_t>{1}));
    host.Frames(1);
    EXPECT_EQ(s->frames, (std::vector<int64_t>{1, 2}));
}

TEST_F(TimedTest, DisablingOnlyTheComponentLeavesItsRoutinesRunning) {
    bool alive = true;
    int ticks = 0;
    a->StartRoutine(Forever(&alive, &ticks));
    a->SetEnabled(false);
    host.Frames(2);
    // One tick on starting plus two frames. Unlike hiding the whole object, disabling the
    // component does not end its routines.
    EXPECT_EQ(ticks, 3);
    host.engine().UnloadScene();
}

}  // namespace
}  // namespace quillow
