#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillow {

class Component;

// Delayed and repeating calls keyed by (component, method name), run on scaled time. Scheduling
// a name that is already pending adds a second call, as the host the game was designed for does;
// cancel first to replace.
class Scheduler {
  public:
    void Schedule(Component* owner, const std::string& method, double due, float rate,
                  std::function<void()> call);
    void Cancel(const Component* owner, const std::string& method);
    void CancelAll(const Component* owner);
    bool IsPending(const Component* owner, const std::string& method) const;
    bool IsPending(const Component* owner) const;
    // Runs every call due at `now` (scheduled before this run began), earliest first; a repeating
    // call runs at most once a frame.
    void Run(double now);
    void Clear();
    size_t size() const;

  private:
    struct Entry {
        Component* owner;
        std::string method;
        double due;
        float rate;  // < 0 for a one-shot call
        std::function<void()> call;
        uint64_t seq;
        bool cancelled;
    };
    std::vector<Entry> entries_;
    uint64_t nextSeq_ = 0;
};

}  // namespace quillow
