#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The developer tools values file under the data folder.
std::filesystem::path DevToolsValuesFile(const std::filesystem::path& dataDir);

// Adds to a world scene built by BuildWorldScene and the parts after it: the frame-time overlay,
// the developer and test panels over everything else, and their two code gates, whose invisible
// zones lie under every other object so that they never take a tap meant for a control.
void BuildDevToolsScene(Scene& scene, const SceneValues& values);

}  // namespace quillow
