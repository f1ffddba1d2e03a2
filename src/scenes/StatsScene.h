#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The statistics and settings values file under the data folder.
std::filesystem::path StatsValuesFile(const std::filesystem::path& dataDir);

// Adds to a world scene built by BuildWorldScene and BuildBoostersScene: the statistics panel's
// lifetime counters and summary figures, play time, the settings panel with its switches and the
// feedback mail, and binds the top bar's settings and statistics controls to open them.
void BuildStatsScene(Scene& scene, const SceneValues& values);

}  // namespace quillow
