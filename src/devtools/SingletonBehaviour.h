#pragma once

#include <spdlog/spdlog.h>

#include "platform/Component.h"
#include "platform/Engine.h"

namespace quillow {

// Base of a component that must exist once per scene. The first instance to be created publishes
// itself in `In`; a later one, while the first is alive, removes itself at creation and reports
// the error to the log. `In` reads null again once the registered instance is destroyed.
template <typename T>
class SingletonBehaviour : public Behaviour<T> {
  public:
    static inline T* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    static constexpr const char* kDuplicateError = "An instance of this singleton already exists.";

    void Awake() override { RegisterSingleton(); }
    void OnDestroy() override { ReleaseSingleton(); }

  protected:
    // For a derived Awake: true when this instance is the registered one. False when another one
    // already is; this one is then on its way out and the rest of its creation step must not run.
    bool RegisterSingleton() {
        if (In != nullptr && In != this && !In->state().destroyed) {
            spdlog::error(kDuplicateError);
            this->engine().DestroyComponent(this);
            return false;
        }
        In = static_cast<T*>(this);
        return true;
    }
    // For a derived OnDestroy.
    void ReleaseSingleton() {
        if (In == this) {
            In = nullptr;
        }
    }
};

}  // namespace quillow
