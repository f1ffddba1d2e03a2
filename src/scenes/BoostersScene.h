#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The rewarded-video and booster values file under the data folder.
std::filesystem::path BoostersValuesFile(const std::filesystem::path& dataDir);

// Adds the rewarded-video flow and its adapter, the music, the booster buttons with their
// manager and banner, the worker speed-up control, the camera and the frenzy to a world scene
// built by BuildWorldScene, and binds the bonus panels' video controls.
void BuildBoostersScene(Scene& scene, const SceneValues& values);

}  // namespace quillow
