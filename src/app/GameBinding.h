#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "scenes/WorldScenes.h"

namespace quillow {

class Engine;
class StateDump;

// What the command line needs of a game: how to build its scenes on a fresh engine, how to put
// its static values back as a new process has them, and the few operations scripts reach
// directly. Tests bind a small scene of their own; QuillowGame() binds the real one.
struct GameBinding {
    // Registers every scene on a new engine; empty when the build carries no game.
    std::function<void(Engine&)> registerScenes;
    // Puts every static value back as a new process has it (world index, shared instances).
    std::function<void()> resetStatics;
    // The scene a cold start loads.
    std::string firstScene = "Factory0";

    // The operations behind `grant`, `setlvl`, `world` and `erase`; an empty one makes that
    // command a script error.
    std::function<void(Engine&, double amount)> grant;
    std::function<void(Engine&, int level)> setLevel;
    std::function<void(Engine&, int world)> launchWorld;
    std::function<void(Engine&)> eraseSave;

    // Adds the game's own sections to the state dump.
    std::function<void(StateDump&)> addDumpSections;
};

// The real game, reading its scene values from `gameDataDir`.
GameBinding QuillowGame(const std::filesystem::path& gameDataDir,
                        DeveloperTools developerTools = DeveloperTools::Included);

// The folder with the game's scene values and art: the installed or source data folder. Throws
// std::runtime_error naming every place looked in when there is none.
std::filesystem::path GameDataDir();

}  // namespace quillow
