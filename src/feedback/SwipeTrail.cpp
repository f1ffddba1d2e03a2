/*
 * Ages the visible sparkles each frame, then drops new ones along the pointer's path. The ages
 * share their index with the sparkle pool and are sized in Start, so the pool must not grow later.
 * The stored last point marks how far the path has been covered.
 */
#include "feedback/SwipeTrail.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Input.h"
#include "platform/Ui.h"

namespace quillow {

int SwipeTrail::Showing() const {
    return static_cast<int>(std::count_if(sparkles.begin(), sparkles.end(), [](const Image* s) {
        return s->gameObject->activeSelf();
    }));
}

void SwipeTrail::Start() {
    age_.assign(sparkles.size(), lifetime);
    for (Image* sparkle : sparkles) {
        sparkle->gameObject->SetActive(false);
    }
}

void SwipeTrail::Drop(Vec2 at) {
    if (sparkles.empty()) {
        return;
    }
    Image* sparkle = sparkles[next_];
    age_[next_] = 0.0f;
    next_ = (next_ + 1) % sparkles.size();
    sparkle->gameObject->SetPosition(at);
    sparkle->gameObject->SetActive(true);
}

void SwipeTrail::Update() {
    // The trail keeps its own pace when a booster or a video changes the time scale.
    const float dt = Time().unscaledDeltaTime;
    for (size_t i = 0; i < sparkles.size(); ++i) {
        GameObject* o = sparkles[i]->gameObject;
        if (!o->activeSelf()) {
            continue;
        }
        age_[i] += dt;
        const float u = age_[i] / lifetime;
        if (u >= 1.0f) {
            o->SetActive(false);
            continue;
        }
        // Halfway through a lifetime of 0.35, opacity is 0.5, scale 0.7 and rotation 42.
        sparkles[i]->color.a = 1.0f - u;
        o->localScale = Vec2{1.0f, 1.0f} * (1.0f - 0.6f * u);
        o->localRotation = 240.0f * age_[i];
    }
    const Input& in = input();
    if (in.GetMouseButtonDown(0)) {
        last_ = in.mousePosition();
        tracking_ = true;
    }
    if (!in.GetMouseButton(0)) {
        tracking_ = false;
        return;
    }
    // Without a press seen here, the last point is stale. A spacing of zero would divide by zero
    // below.
    if (!tracking_ || spacing <= 0.0f) {
        return;
    }
    const Vec2 now = in.mousePosition();
    const float distance = Distance(last_, now);
    // The last point stays put, so slow movement over several frames can still add up to a
    // sparkle.
    if (distance < spacing) {
        return;
    }
    // Sparkles evenly along the path, however far the finger went in one frame; a jump longer
    // than the pool leaves only the newest ones.
    const Vec2 step = (now - last_) * (spacing / distance);
    // With spacing 40 and a distance of 130, three sparkles land at 40, 80 and 120. With 20 due
    // and a pool of 12, the first 8 are skipped.
    const int count = static_cast<int>(distance / spacing);
    const int first = std::max(0, count - static_cast<int>(sparkles.size()));
    for (int k = first + 1; k <= count; ++k) {
        Drop(last_ + step * static_cast<float>(k));
    }
    // Advancing by whole steps carries the remainder, 10 in that example, into the next frame.
    last_ = last_ + step * static_cast<float>(count);
}

}  // namespace quillow
