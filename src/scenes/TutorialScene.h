#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The new player's guide values file under the data folder.
std::filesystem::path TutorialValuesFile(const std::filesystem::path& dataDir);

// Adds to a world scene built by BuildWorldScene and the parts after it: the welcome card, the
// swipe hint with its moving hand and the first-upgrade hint, given to the scene's
// QuillowTutorial, and the reference to it on the upgrade controls that drive the hint. The
// messages draw over the farm and under every panel, and never take a touch.
void BuildTutorialScene(Scene& scene, const SceneValues& values);

}  // namespace quillow
