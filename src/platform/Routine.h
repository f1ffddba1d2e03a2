#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include "platform/CoroutineCompat.h"

namespace quillow {

class Component;
class Tween;

// What a suspended routine is waiting for.
enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Tween, Until };

// A routine that resumes on later frames: a C++20 coroutine returning Routine. It is owned by the
// component that started it and is destroyed, locals and all, when that component's object is
// hidden or destroyed.
class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0.0;
        double deadline = 0.0;
        bool deadlineSet = false;
        std::shared_ptr<Tween> tween;
        std::function<bool()> until;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }

  private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    explicit WaitAwaiter(WaitKind k, double s = 0.0, std::shared_ptr<Tween> t = nullptr,
                         std::function<bool()> u = nullptr)
        : kind(k), seconds(s), tween(std::move(t)), until(std::move(u)) {}
    WaitKind kind;
    double seconds = 0.0;
    std::shared_ptr<Tween> tween;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        p.wait = kind;
        p.seconds = seconds;
        p.deadlineSet = false;
        p.tween = std::move(tween);
        p.until = std::move(until);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// co_await NextFrame(): resumes after the Update step of the next frame.
inline detail::WaitAwaiter NextFrame() {
    return detail::WaitAwaiter(WaitKind::NextFrame);
}
// co_await WaitForSeconds(s): resumes on the first frame at which s scaled seconds have passed.
inline detail::WaitAwaiter WaitForSeconds(double s) {
    return detail::WaitAwaiter(WaitKind::Seconds, s);
}
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) {
    return detail::WaitAwaiter(WaitKind::SecondsRealtime, s);
}
// co_await EndOfFrame(): resumes at the end of the current frame, after LateUpdate.
inline detail::WaitAwaiter EndOfFrame() {
    return detail::WaitAwaiter(WaitKind::EndOfFrame);
}
// co_await WaitForTween(t): resumes once the tween has completed or been killed.
detail::WaitAwaiter WaitForTween(std::shared_ptr<Tween> tween);
// co_await WaitUntil(pred): resumes on the first frame at which pred() is true.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
    return detail::WaitAwaiter(WaitKind::Until, 0.0, nullptr, std::move(pred));
}

// Runs every live routine; owned by the engine.
class RoutineRunner {
  public:
    // Marks the start of an engine frame: a routine started or resumed from here on waits for the
    // next one.
    void BeginFrame() { ++frame_; }
    uint64_t Start(Component* owner, Routine routine, double now, double unscaledNow);
    void Stop(uint64_t id);
    void StopAll(const Component* owner);
    // Resumes routines waiting for a frame, seconds, a tween or a condition.
    void RunFrame(double now, double unscaledNow);
    void RunEndOfFrame(double now, double unscaledNow);
    void Clear();
    size_t size() const { return entries_.size(); }
    bool IsRunning(uint64_t id) const;

  private:
    struct Entry {
        uint64_t id;
        Component* owner;
        Routine routine;
        int64_t lastStepFrame;
        bool running;
        bool stopRequested;
    };
    void Step(Entry& e, double now, double unscaledNow);
    bool Ready(Entry& e, double now, double unscaledNow, bool endOfFrame);
    void Sweep();

    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
    int64_t frame_ = 0;
    int depth_ = 0;
};

}  // namespace quillow
