#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The rating and sharing values file under the data folder.
std::filesystem::path ShareValuesFile(const std::filesystem::path& dataDir);

// Adds to a world scene built by BuildWorldScene and BuildDroneScene: the rating prompt's rate
// control and its store links, and the share offer and its reward panel, opened by the share
// drone's box.
void BuildShareScene(Scene& scene, const SceneValues& values);

}  // namespace quillow
