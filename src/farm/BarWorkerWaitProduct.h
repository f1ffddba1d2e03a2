#pragma once

#include "platform/Component.h"

namespace quillow {

class Image;
class Worker;

// A fill bar a worker can carry: once it is full, the worker's pending walk is dropped and it
// keeps resting.
class BarWorkerWaitProduct : public Behaviour<BarWorkerWaitProduct> {
  public:
    float TimeBar = 0.0f;
    Worker* worker = nullptr;
    Image* bar = nullptr;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace quillow
