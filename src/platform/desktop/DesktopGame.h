#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Services.h"

namespace quillow {

class Engine;

struct DesktopGameOptions {
    // The player's data folder (saved game, logs, screenshot); empty = DataFolder::DefaultRoot().
    std::filesystem::path dataDir;
    // The game's read-only data (art, scene values); empty = FindDataDir().
    std::filesystem::path assetsDir;
    // 0 = from the time.
    uint64_t seed = 0;
    int windowWidth = 540, windowHeight = 960;
    // The configuration server's address in place of the one in the game data; empty turns the
    // fetch off.
    std::optional<std::string> remoteConfigUrl;
    // Shows a message the player must see though the window never opened or is already gone (a
    // failed start, progress not saved at quit); SDL's simple message box when empty.
    std::function<void(const std::string& message)> showMessage;
};

// Tells the player `message` on standard error and through options.showMessage (SDL's simple
// message box by default).
void TellPlayer(const DesktopGameOptions& options, const std::string& message);

// Opens the window and plays until the player closes it; `setup` registers the scenes and loads
// the first one. Returns the process exit status: 1 with a clear message (on stderr and in a
// message box) when the game cannot start, e.g. there is no display or the data folder cannot be
// written; kExitSaveFailed when the progress could not be saved at quit.
// With QUILLOW_SOAK_FRAMES=N in the environment it instead plays N frames of 1/60 s as fast as it
// can, swiping across the field every two seconds, and prints its peak memory (for bench/).
int RunDesktopGame(const DesktopGameOptions& options, const std::function<void(Engine&)>& setup);

// Draws the engine's current scene offscreen at width x height and writes a PNG; false with
// *error set on failure. Needs no display: it draws with SDL's software renderer into memory.
bool RenderSceneToPng(Engine& engine, const std::filesystem::path& assetsDir, int width, int height,
                      const std::filesystem::path& out, std::string* error);

// The same drawing as a picture, rows top to bottom; nothing with *error set on failure.
std::optional<RgbImage> RenderSceneToImage(Engine& engine, const std::filesystem::path& assetsDir,
                                           int width, int height, std::string* error);

}  // namespace quillow
