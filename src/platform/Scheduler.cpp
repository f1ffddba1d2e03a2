/*
 * Keeps scheduled calls in one flat list searched from end to end. Cancelling only marks an entry;
 * the queries and the count skip marked ones, and Run erases them after its last call. A call may
 * therefore schedule or cancel others, or itself, while Run is working.
 */
#include "platform/Scheduler.h"

#include <algorithm>

namespace quillow {

void Scheduler::Schedule(Component* owner, const std::string& method, double due, float rate,
                         std::function<void()> call) {
    entries_.push_back({owner, method, due, rate, std::move(call), nextSeq_++, false});
}

void Scheduler::Cancel(const Component* owner, const std::string& method) {
    for (auto& e : entries_) {
        if (e.owner == owner && e.method == method) {
            e.cancelled = true;
        }
    }
}

void Scheduler::CancelAll(const Component* owner) {
    for (auto& e : entries_) {
        if (e.owner == owner) {
            e.cancelled = true;
        }
    }
}

bool Scheduler::IsPending(const Component* owner, const std::string& method) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.cancelled && e.owner == owner && e.method == method;
    });
}

bool Scheduler::IsPending(const Component* owner) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.cancelled && e.owner == owner; });
}

void Scheduler::Run(double now) {
    const uint64_t limit = nextSeq_;
    std::vector<std::pair<double, uint64_t>> due;
    for (const auto& e : entries_) {
        if (!e.cancelled && e.seq < limit && e.due <= now) {
            due.emplace_back(e.due, e.seq);
        }
    }
    // Pairs compare by due time, then sequence number, so calls due at the same moment run in
    // scheduling order.
    std::sort(due.begin(), due.end());
    for (const auto& [when, seq] : due) {
        // Entries may be added while calls run, so look the entry up again each time.
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [seq = seq](const Entry& e) { return e.seq == seq; });
        if (it == entries_.end() || it->cancelled) {
            continue;
        }
        // Copied, since the call may grow or clear the list and so invalidate the iterator and the
        // stored function.
        std::function<void()> call = it->call;
        // Updated before the call, so a one-shot is no longer pending inside it.
        if (it->rate < 0.0f) {
            it->cancelled = true;
        } else {
            // Counts from the due time, not from now, to avoid drift: due 1.0 at rate 0.5, run at
            // 1.2, gives 1.5.
            it->due += std::max(it->rate, 1e-6f);
        }
        call();
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.cancelled; }),
                   entries_.end());
}

void Scheduler::Clear() {
    entries_.clear();
}

size_t Scheduler::size() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& e) { return !e.cancelled; }));
}

}  // namespace quillow
