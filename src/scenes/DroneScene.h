#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The drone values file under the data folder.
std::filesystem::path DroneValuesFile(const std::filesystem::path& dataDir);

// Adds to a world scene built by BuildWorldScene: the gift drone and the share drone flying over
// the farm under the panels, and the drone panel with its free and video controls.
void BuildDroneScene(Scene& scene, const SceneValues& values);

}  // namespace quillow
