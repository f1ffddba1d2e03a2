#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillow {

// One crop kind: its picture per stage, its cell's soil, its base profit and the growth seconds of
// each stage.
struct PlantData {
    // Entries 0 to 3, by stage.
    std::vector<std::string> spritesPlantStages;
    // A soil of its own tells the kinds apart at every stage, whatever colours a player can see.
    std::string spriteSoil;
    double Profit = 0.0;
    // Seconds of growth needed to leave stage 0, 1 and 2.
    std::vector<int32_t> TimeGrowth;
};

}  // namespace quillow
