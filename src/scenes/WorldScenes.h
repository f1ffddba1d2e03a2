#pragma once

#include <filesystem>

namespace quillow {

class Engine;
class Scene;
class SceneValues;

inline constexpr int kWorldCount = 3;

// Whether the world scenes carry the developer tools (the code-locked test panels, the D key's
// developer panel with its DELETE SAVE, the frame-time overlay): the headless tools and the tests
// have them, a player's game only when a developer asks for them.
enum class DeveloperTools { Included, LeftOut };

// The scene values file under the data folder.
std::filesystem::path WorldValuesFile(const std::filesystem::path& dataDir);

// Registers "Factory0" to "Factory2"; each build reads the scene values file afresh, so a bad
// file fails the load with a message naming it.
void RegisterWorldScenes(Engine& engine, const std::filesystem::path& dataDir,
                         DeveloperTools developerTools = DeveloperTools::Included);

// Builds the scene of world `world` from the scene values and sets the current world index to it.
void BuildWorldScene(Scene& scene, int world, const SceneValues& values);

}  // namespace quillow
