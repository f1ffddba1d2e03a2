/*
 * Drives coroutines from the frame loop. A co_await stores its wait kind and data in the
 * coroutine's promise, and a frame pass tests that data and resumes the routine once the wait is
 * over. Stopping only marks an entry. Sweep frees marked and finished entries once no Start or
 * frame pass is on the stack, which depth_ tracks, so a routine may start or stop others, or
 * itself, from its own body.
 */
#include "platform/Routine.h"

#include <algorithm>

#include "platform/Tween.h"

namespace quillow {

detail::WaitAwaiter WaitForTween(std::shared_ptr<Tween> tween) {
    return detail::WaitAwaiter(WaitKind::Tween, 0.0, std::move(tween));
}

uint64_t RoutineRunner::Start(Component* owner, Routine routine, double now, double unscaledNow) {
    // An empty or finished routine gets id 0; nextId_ starts at 1, so 0 can stand for "nothing
    // started".
    if (routine.done()) {
        return 0;
    }
    auto entry =
        std::make_unique<Entry>(Entry{nextId_++, owner, std::move(routine), -1, false, false});
    // The entry lives on the heap, so this pointer survives entries_ reallocating when the
    // routine's body starts further routines.
    Entry* raw = entry.get();
    const uint64_t id = raw->id;
    entries_.push_back(std::move(entry));
    ++depth_;
    // The coroutine is created suspended, so this first resume runs its body up to the first
    // co_await before Start returns.
    Step(*raw, now, unscaledNow);
    raw->lastStepFrame = frame_;
    --depth_;
    Sweep();
    return id;
}

void RoutineRunner::Step(Entry& e, double now, double unscaledNow) {
    e.running = true;
    e.routine.handle().resume();
    e.running = false;
    if (!e.routine.done()) {
        auto& p = e.routine.handle().promise();
        // The awaiter has no clock, so it clears deadlineSet and the deadline is worked out here,
        // after the suspension: WaitForSeconds(2) reached at now = 10 gives 12.
        if (!p.deadlineSet) {
            p.deadline = (p.wait == WaitKind::SecondsRealtime ? unscaledNow : now) + p.seconds;
            p.deadlineSet = true;
        }
    }
}

bool RoutineRunner::Ready(Entry& e, double now, double unscaledNow, bool endOfFrame) {
    auto& p = e.routine.handle().promise();
    if (endOfFrame) {
        return p.wait == WaitKind::EndOfFrame;
    }
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return now >= p.deadline;
        case WaitKind::SecondsRealtime:
            return unscaledNow >= p.deadline;
        case WaitKind::Tween:
            // A null tween counts as finished, as an empty predicate does below, so neither leaves
            // the routine waiting forever.
            return !p.tween || !p.tween->IsActive();
        case WaitKind::Until:
            return !p.until || p.until();
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineRunner::RunFrame(double now, double unscaledNow) {
    ++depth_;
    // The count is taken before the first step, so routines appended by a step are not visited in
    // this pass.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        // A routine started or resumed earlier in this frame waits for the next one.
        if (e.stopRequested || e.routine.done() || e.lastStepFrame == frame_) {
            continue;
        }
        if (Ready(e, now, unscaledNow, false)) {
            e.lastStepFrame = frame_;
            Step(e, now, unscaledNow);
        }
    }
    --depth_;
    Sweep();
}

// Unlike RunFrame, this ignores lastStepFrame, so a routine resumed earlier in the frame can still
// pass an EndOfFrame wait in it. The new stamp then holds it back from RunFrame until BeginFrame
// advances frame_.
void RoutineRunner::RunEndOfFrame(double now, double unscaledNow) {
    ++depth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.stopRequested || e.routine.done()) {
            continue;
        }
        if (Ready(e, now, unscaledNow, true)) {
            e.lastStepFrame = frame_;
            Step(e, now, unscaledNow);
        }
    }
    --depth_;
    Sweep();
}

void RoutineRunner::Stop(uint64_t id) {
    for (auto& e : entries_) {
        if (e->id == id) {
            e->stopRequested = true;
        }
    }
    Sweep();
}

void RoutineRunner::StopAll(const Component* owner) {
    for (auto& e : entries_) {
        if (e->owner == owner) {
            e->stopRequested = true;
        }
    }
    Sweep();
}

// A suspended routine counts as running; one marked to stop does not, even while its entry still
// awaits Sweep.
bool RoutineRunner::IsRunning(uint64_t id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const auto& e) {
        return e->id == id && !e->stopRequested && !e->routine.done();
    });
}

void RoutineRunner::Sweep() {
    // While a run is iterating, entries stay put; a routine that stops its own owner is still on
    // the stack and is freed once it suspends.
    if (depth_ > 0) {
        return;
    }
    // Erasing an entry destroys the coroutine frame with its locals. remove_if keeps the survivors
    // in start order, which is also the order they are resumed in.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const auto& e) {
                                      return !e->running && (e->stopRequested || e->routine.done());
                                  }),
                   entries_.end());
}

// Called from inside a routine, this only marks the present entries, and they are freed when the
// outermost pass ends.
void RoutineRunner::Clear() {
    for (auto& e : entries_) {
        e->stopRequested = true;
    }
    Sweep();
}

}  // namespace quillow
