#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The rewards values file beside the world scene values.
std::filesystem::path RewardsValuesFile(const std::filesystem::path& scenesDir);

// Adds to a world scene built from `worldValues`: the level-up show, the reward panel's flight,
// the coin burst and plus-one label, the offline time boost panel, the world chooser and the
// prestige panel, with the top-bar controls that open them. Reads the rewards values file beside
// `worldValues`' file; a bad file fails the load with a message naming it.
void BuildRewardsPart(Scene& scene, int world, const SceneValues& worldValues);

}  // namespace quillow
