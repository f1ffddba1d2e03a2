/*
 * Runs one flight for each activation of the object. OnEnable hides the box, puts it at a random
 * start and launches Flight, which draws end points until one is far enough away and then starts
 * the tween. When the tween completes, it deactivates the object. OnDisable then hides the box and
 * drops the tween.
 */
#include "farm/MoveDrone.h"

#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace quillow {

bool MoveDrone::Planned() const {
    const Image* image = gameObject->GetComponent<Image>();
    return image != nullptr && image->enabled();
}

void MoveDrone::SetShown(bool shown) {
    if (auto* image = gameObject->GetComponent<Image>()) {
        image->SetEnabled(shown);
    }
    if (auto* button = gameObject->GetComponent<Button>()) {
        button->SetEnabled(shown);
    }
}

float MoveDrone::Sign() {
    // The sign of -1 or 0, where 0 counts as +1.
    return platform().random->Range(-1, 1) < 0 ? -1.0f : 1.0f;
}

void MoveDrone::OnEnable() {
    SetShown(false);
    randomSign = Sign();
    const float side = Sign();
    const float x = platform().random->Range(side * 200.0f, side * 400.0f);
    // With a FlightArea.y of 500 the box starts at 425 or -425, 75 units inside the edge.
    const float y = randomSign * FlightArea.y + randomSign * -75.0f;
    gameObject->localPosition = {x, y};
    // Equal points make the distance 0, so with a positive segmentDistance Flight draws at least
    // one candidate and cannot reuse the previous end.
    oldPos = endPos = gameObject->localPosition;
    StartRoutine(Flight());
}

Routine MoveDrone::Flight() {
    while (Distance(oldPos, endPos) < static_cast<float>(segmentDistance)) {
        Random& random = *platform().random;
        endPos = {random.Range(-FlightArea.x, FlightArea.x),
                  random.Range(-FlightArea.y, FlightArea.y)};
        co_await WaitForSeconds(0.001);
    }
    tween_ = Tweens().LocalMove(gameObject, endPos, duration * Time().timeScale);
    tween_->OnComplete([this] { FinishPoint(); });
    SetShown(true);
    oldPos = endPos;
}

void MoveDrone::FinishPoint() {
    gameObject->SetActive(false);
}

void MoveDrone::OnDisable() {
    SetShown(false);
    // A flight cut short by a tap must not end the next one early.
    if (tween_ != nullptr) {
        tween_->Kill();
        tween_ = nullptr;
    }
}

}  // namespace quillow
