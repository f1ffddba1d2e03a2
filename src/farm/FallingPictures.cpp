/*
 * Moves a fixed set of pictures by keeping one record for each and deriving the drawn position
 * from that record and a shared clock. Awake seeds the random source and fills the records; Update
 * lowers them and sends those below the band back to its top. Both draw through Show, which needs
 * falls_ and pictures to have the same length.
 */
#include "farm/FallingPictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

void FallingPictures::RemapReferences(const CloneMap& map) {
    for (Image*& image : pictures) {
        map.Remap(image);
    }
}

void FallingPictures::Place(Fall& fall) {
    fall.x = random_.Range(-halfWidth, halfWidth);
    fall.phase = random_.Range(0.0f, kTwoPi);
    fall.pace = random_.Range(0.7f, 1.3f);
}

void FallingPictures::Show(size_t i) {
    const Fall& fall = falls_[i];
    const float period = std::max(swayPeriod, 0.1f);
    pictures[i]->gameObject->localPosition = {
        fall.x + sway * std::sin(fall.phase + kTwoPi * time_ / period), fall.y};
}

void FallingPictures::Awake() {
    random_.Seed(seed);
    time_ = 0.0f;
    falls_.assign(pictures.size(), Fall{});
    // Spread over the whole band at the start, so the weather is already there on the first frame.
    for (size_t i = 0; i < falls_.size(); ++i) {
        Place(falls_[i]);
        falls_[i].y = random_.Range(bottom, top);
        Show(i);
    }
}

void FallingPictures::Update() {
    const float dt = Time().deltaTime;
    // The clock wraps at one full sway, where the angle has moved by exactly two pi, so the
    // pictures do not jump and the float stays small and precise.
    time_ = std::fmod(time_ + dt, std::max(swayPeriod, 0.1f));
    for (size_t i = 0; i < falls_.size(); ++i) {
        Fall& fall = falls_[i];
        fall.y -= speed * fall.pace * dt;
        if (fall.y < bottom) {
            Place(fall);
            fall.y = top;
        }
        Show(i);
    }
}

}  // namespace quillow
