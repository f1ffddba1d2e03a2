#pragma once

#include <filesystem>

namespace quillow {

class Scene;
class SceneValues;

// The farm-life values file under the data folder.
std::filesystem::path FarmLifeValuesFile(const std::filesystem::path& dataDir);

// Adds to a world scene built by BuildWorldScene and BuildBoostersScene the life around the
// field, all drawn behind it and taking no taps: drifting clouds and butterflies, the windmill,
// the truck on the road with its cargo (whose wheels the truck-speed booster spins), the banker
// on his round and the visitors with their hearts; and over everything the sparkles where the
// screen is touched.
void BuildFarmLifeScene(Scene& scene, int world, const SceneValues& values);

}  // namespace quillow
