/*
 * Fills a GameBinding with functions that act on the real game's shared instances. They look each
 * instance up when called, not when bound, because the binding is made before a scene exists. The
 * __has_include tests choose at build time how worlds are switched and how the data folder is
 * found.
 */
#include "app/GameBinding.h"

#include <stdexcept>
#include <string>

#include "app/GameDump.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "persistence/SaveManager.h"
#include "platform/Engine.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

#if __has_include("core/SystemWorlds.h")
#include "core/SystemWorlds.h"
#define QUILLOW_HAS_SYSTEM_WORLDS 1
#endif

#if __has_include("platform/AssetLocator.h")
#include "platform/AssetLocator.h"
#define QUILLOW_HAS_ASSET_LOCATOR 1
#endif

namespace quillow {

namespace {
// Turns a missing instance into an exception that names it, such as "the scene has no level
// (Lvl)", instead of a null dereference.
template <typename T>
T& Shared(T* instance, const char* what) {
    if (instance == nullptr) {
        throw std::runtime_error(std::string("the scene has no ") + what);
    }
    return *instance;
}
}  // namespace

GameBinding QuillowGame(const std::filesystem::path& gameDataDir, DeveloperTools developerTools) {
    GameBinding game;
    // Captures the folder by copy: the function is kept and called again at each restart, after
    // the reference may have ended.
    game.registerScenes = [gameDataDir, developerTools](Engine& engine) {
        RegisterWorldScenes(engine, gameDataDir, developerTools);
    };
    game.resetStatics = ResetGameStatics;
    game.firstScene = "Factory0";
    game.grant = [](Engine&, double amount) {
        Shared(Income::In, "coin balance (Income)").ChangeCoins(amount);
    };
    game.setLevel = [](Engine&, int level) { Shared(Lvl::In, "level (Lvl)").SetLvl(level); };
    game.launchWorld = [](Engine& engine, int world) {
#ifdef QUILLOW_HAS_SYSTEM_WORLDS
        (void)engine;
        Shared(SystemWorlds::In, "world switch (SystemWorlds)").LaunchWorld(world);
#else
        // What the world switch does before the world chooser exists: set the index, load.
        const std::string scene = "Factory" + std::to_string(world);
        if (engine.activeSceneName() == scene) {
            return;
        }
        if (!engine.HasScene(scene)) {
            throw std::runtime_error("there is no world " + std::to_string(world) + " (no scene " +
                                     scene + ")");
        }
        // Set after both checks, so a refused world leaves the index alone, and before the load,
        // so the new scene finds its own number.
        GameManager::currentIndexWorld = world;
        engine.LoadScene(scene);
#endif
    };
    game.eraseSave = [](Engine&) {
        Shared(SaveManager::In, "saved game (SaveManager)").DeleteSave();
    };
    game.addDumpSections = AddGameDumpSections;
    return game;
}

std::filesystem::path GameDataDir() {
#ifdef QUILLOW_HAS_ASSET_LOCATOR
    std::string error;
    const auto found = FindDataDir(&error);
    if (!found) {
        throw std::runtime_error(error);
    }
    return *found;
#else
    return QUILLOW_SOURCE_DATA_DIR;
#endif
}

}  // namespace quillow
