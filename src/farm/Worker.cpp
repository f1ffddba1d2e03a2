/*
 * Walks a worker between random cells and collects the crop that its downward ray hits. While
 * otherPoint is set, Update moves towards Point; arrival clears the flag and schedules OtherWay,
 * which picks a new target and sets it again. The ray is cast during the pause too, and
 * Plant::Collect ignores a crop still at stage 0.
 */
#include "farm/Worker.h"

#include "core/GameManager.h"
#include "farm/GameData.h"
#include "farm/Plant.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Physics2D.h"
#include "platform/Platform.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "services/StatisticsManager.h"

namespace quillow {

void Worker::RemapReferences(const CloneMap& map) {
    map.Remap(animationWorker);
}

void Worker::Start() {
    ChooseTarget();
}

void Worker::ChooseTarget() {
    // Range leaves out its upper bound, so r runs from 0 to 99.
    const int r = platform().random->Range(0, GameData::kCellCount);
    GameObject* cell = GameData::In->Cells[static_cast<size_t>(r)];
    // An empty entry makes the worker's own position the target, so it arrives at once and draws
    // again after the pause.
    Point = cell != nullptr ? cell->position() : gameObject->position();
    const Vec2 here = gameObject->position();
    const float dy = Point.y - here.y;
    const float dx = Point.x - here.x;
    if (animationWorker != nullptr) {
        animationWorker->SetFloat("Y", dy < 0.0f ? -1.0f : 1.0f);
        animationWorker->SetFloat("X", dx == 0.0f ? 0.0f : (dx < 0.0f ? -1.0f : 1.0f));
    }
}

void Worker::OtherWay() {
    ChooseTarget();
    otherPoint = true;
}

void Worker::UpSpeed() {
    if (StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->Increase("Speed Up Workers", 1.0);
    }
}

void Worker::Update() {
    Vec2 here = gameObject->position();
    if (otherPoint) {
        const float step = Time().deltaTime * Speed + GameManager::In->SpeedBoost;
        here = MoveTowards(here, Point, step);
        gameObject->SetPosition(here);
        // The exact comparison relies on MoveTowards returning Point itself once the step covers
        // the remaining distance.
        if (here == Point) {
            otherPoint = false;
            if (animationWorker != nullptr) {
                animationWorker->SetFloat("X", 0.0f);
                animationWorker->SetFloat("Y", 0.0f);
            }
            Invoke("OtherWay", 1.0f, [this] { OtherWay(); });
        }
    }
    const RaycastHit2D hit = Raycast(*gameObject->scene(), here, Vec2{0.0f, -1.0f});
    if (hit) {
        if (Plant* plant = hit.collider->gameObject->GetComponent<Plant>()) {
            plant->Collect(false, gameObject);
        }
    }
}

}  // namespace quillow
