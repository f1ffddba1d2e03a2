#pragma once

#include <cstdint>

namespace quillow {

// The one game clock. Scaled values follow `timeScale`; unscaled ones follow the frames as given.
struct GameTime {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double time = 0.0;                // scaled seconds since the engine started
    double unscaledTime = 0.0;        // running time since start, unaffected by the time scale
    double timeSinceLevelLoad = 0.0;  // scaled seconds since the current scene loaded
    int64_t frameCount = 0;

    void Advance(float frameSeconds) {
        unscaledDeltaTime = frameSeconds;
        deltaTime = frameSeconds * timeScale;
        time += deltaTime;
        unscaledTime += frameSeconds;
        timeSinceLevelLoad += deltaTime;
        ++frameCount;
    }
};

}  // namespace quillow
