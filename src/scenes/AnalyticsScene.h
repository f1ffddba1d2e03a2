#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The analytics and reminder values file under the data folder.
std::filesystem::path AnalyticsValuesFile(const std::filesystem::path& dataDir);

// Adds the social and attribution analytics, the version label and the reminder scheduler to a
// world scene built by BuildWorldScene, and sets up its analytics manager.
void BuildAnalyticsScene(Scene& scene, const SceneValues& values);

}  // namespace quillow
