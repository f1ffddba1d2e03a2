#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The remote configuration values file under the data folder.
std::filesystem::path ConfigValuesFile(const std::filesystem::path& dataDir);

// Adds to a world scene built with its statistics and settings part: the configuration object
// (ConfigManager, ConfigHandler, the cohort manager and the loader that fetches the document at
// start) and the developers' panel with the configuration's diagnostic text, opened from the
// settings panel's version label.
void BuildConfigScene(Scene& scene, const SceneValues& values);

}  // namespace quillow
