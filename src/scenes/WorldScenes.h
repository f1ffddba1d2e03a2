#pragma once

#include <filesystem>

namespace quillow {

class Engine;
class Scene;
class SceneValues;

inline constexpr int kWorldCount = 3;

// The scene values file under the data folder.
std::filesystem::path WorldValuesFile(const std::filesystem::path& dataDir);

// Registers "Factory0" to "Factory2"; each build reads the scene values file afresh, so a bad
// file fails the load with a message naming it.
void RegisterWorldScenes(Engine& engine, const std::filesystem::path& dataDir);

// Builds the scene of world `world` from the scene values and sets the current world index to it.
void BuildWorldScene(Scene& scene, int world, const SceneValues& values);

}  // namespace quillow
