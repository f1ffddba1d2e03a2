#pragma once

#include "platform/Component.h"

namespace quillow {

class Animator;
class GameObject;
class Image;
struct PlantData;

// The crop of one cell: it grows through stages 0 to 3 and pays when collected at stage 1 or more.
class Plant : public Behaviour<Plant> {
  public:
    PlantData* CurrentPlantData = nullptr;
    int CurrentStageGrowth = 0;
    Image* imagePlant = nullptr;
    // The cell's soil picture, which shows its kind's soil; may be null for a cell without one.
    Image* imageSoil = nullptr;
    Animator* animGrowGlow = nullptr;
    Animator* animPicking = nullptr;
    float time = 0.0f;
    int maxStageGrowth = 3;
    double getProfit = 0.0;

    // Grows `kind` from now on, on its own soil; the crop growing now keeps its picture until
    // replanted.
    void SetKind(PlantData& kind);
    void Replant();
    // `pressed` for the player's own picking (with sound and haptic); a worker passes its object,
    // which then carries the coin label.
    void Collect(bool pressed, GameObject* workerTransform);

    void Start() override;
    void Update() override;
};

}  // namespace quillow
