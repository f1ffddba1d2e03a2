/*
 * Collects labels afresh for each drawing by calling the subscribed passes, which add them through
 * Label while RunPass is running. The screen size is stored before the first call so that passes
 * can lay out against it, and the labels remain readable until the next RunPass or Clear.
 */
#include "platform/ImmediateGui.h"

#include <algorithm>

namespace quillow {

void ImmediateGui::Subscribe(const Component* owner, Pass pass) {
    for (Subscriber& s : subscribers_) {
        if (s.owner == owner) {
            s.pass = std::move(pass);
            return;
        }
    }
    subscribers_.push_back({owner, std::move(pass)});
}

void ImmediateGui::Unsubscribe(const Component* owner) {
    std::erase_if(subscribers_, [owner](const Subscriber& s) { return s.owner == owner; });
}

bool ImmediateGui::Subscribed(const Component* owner) const {
    return std::any_of(subscribers_.begin(), subscribers_.end(),
                       [owner](const Subscriber& s) { return s.owner == owner; });
}

void ImmediateGui::RunPass(int screenWidth, int screenHeight) {
    labels_.clear();
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    // A pass may unsubscribe its own owner (or another); walk a copy.
    const std::vector<Subscriber> subscribers = subscribers_;
    for (const Subscriber& s : subscribers) {
        // The copy still holds owners removed by an earlier pass, so each is checked again before
        // its call. One that subscribes during the run waits for the next.
        if (Subscribed(s.owner)) {
            s.pass(*this);
        }
    }
    // Run last, so its labels end up behind the subscribers' in the list and are drawn over them.
    if (hostPass_) {
        hostPass_(*this);
    }
}

void ImmediateGui::Clear() {
    // The host pass is left in place, since it does not belong to a scene.
    subscribers_.clear();
    labels_.clear();
}

}  // namespace quillow
