/*
 * Carries out the desktop program's two kinds of command: drawing one picture of the game to a
 * PNG, and playing the game. RunDesktopCommand calls StartGameCommand first, then passes the
 * assets folder to RunShot or Play. RunShot runs an optional script through a GameSession, draws
 * the scene it ends in and finishes the session. Play gives RunDesktopGame a callback that
 * registers the scenes and loads the first one. Both return an exit status.
 */
#include "app/DesktopCommands.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/DecimalText.h"
#include "app/GameBinding.h"
#include "app/ScriptError.h"
#include "app/ScriptRunner.h"
#include "platform/Engine.h"
#include "platform/Letterbox.h"
#include "platform/MessageText.h"
#include "platform/desktop/DesktopGame.h"

namespace quillow {

namespace {

// Reads "WxH" with both sides between 16 and 8192 pixels.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    // "640x480" splits at the first x into 640 and 480; "8x480" splits too, but fails the lower
    // limit of 16.
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto w = DecimalDigits<int>(std::string_view(text).substr(0, x));
    const auto h = DecimalDigits<int>(std::string_view(text).substr(x + 1));
    if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192) {
        return std::nullopt;
    }
    return std::make_pair(*w, *h);
}

// Returns 0 once the picture is written and the session finished, 1 for a failed script
// expectation or an unavailable save, 2 for a bad size or another error, and kExitSaveFailed when
// the progress was not saved.
int RunShot(const std::filesystem::path& assets, const std::string& out,
            const ScriptOptions& options, const std::string& size) {
    const auto pixels = ParseSize(size);
    if (!pixels) {
        std::cerr << "quillow shot: error: --size " << Quoted(size)
                  << " is not WIDTHxHEIGHT with sides from 16 to 8192\n";
        return 2;
    }
    const GameBinding game = QuillowGame(assets);
    try {
        GameSession::Options sessionOptions = SessionOptionsFor(options);
        // A screenshot the game takes (the share's) is the game's own picture as this shot draws
        // it, as the window's is: the canvas alone, without what lies beside it in a wider shot.
        const Letterbox fit =
            Letterbox::Fit(static_cast<float>(pixels->first), static_cast<float>(pixels->second));
        // The sizes are worked out here and copied into the lambda. A side of 0.4 pixels rounds to
        // 0 and is raised to 1. A failed render yields an empty image, not an error.
        sessionOptions.screenCapture =
            [assets, width = std::max(1, static_cast<int>(std::lround(fit.canvasPixelWidth()))),
             height = std::max(1, static_cast<int>(std::lround(fit.canvasPixelHeight())))](
                Engine& engine) {
                return RenderSceneToImage(engine, assets, width, height, nullptr)
                    .value_or(RgbImage{});
            };
        std::optional<Script> script;
        // Loaded before the session exists, so an exception here ends the command with no session
        // begun.
        if (!options.file.empty()) {
            script = LoadScript(options.file, std::cin);
        }
        const StateDump dump = GameStateDump(game);
        GameSession session(game, sessionOptions);
        if (script) {
            ScriptRunner runner(session, dump, std::cout);
            runner.Run(*script);
        }
        std::string error;
        // Drawn after the script has run and before Finish, so the picture shows the state the
        // script left.
        if (!RenderSceneToPng(session.engine(), assets, pixels->first, pixels->second, out,
                              &error)) {
            std::cerr << "quillow shot: error: " << error << '\n';
            return 2;
        }
        // By now the picture is written, so this failure status can come with a complete PNG.
        if (!session.Finish()) {
            std::cerr << "quillow shot: error: the game's progress was not saved: "
                      << session.SaveProblem() << '\n';
            return kExitSaveFailed;
        }
        return 0;
    } catch (const ExpectFailure& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const GameSession::SaveUnavailable& e) {
        std::cerr << "quillow shot: error: " << e.what() << '\n';
        return 1;
    } catch (const ScriptError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "quillow shot: error: " << e.what() << '\n';
        return 2;
    }
}

int Play(const std::filesystem::path& assets, const DesktopCommand& command) {
    const GameBinding game =
        QuillowGame(assets, command.developer ? DeveloperTools::Included : DeveloperTools::LeftOut);
    if (command.developer) {
        spdlog::info(
            "developer tools on: the test panels, the D key's developer panel and the "
            "frame-time overlay");
    }
    // Tested here because the callback below calls registerScenes without a check of its own.
    if (!game.registerScenes) {
        std::cerr << "quillow: error: this build carries no game scenes to play\n";
        return 2;
    }
    DesktopGameOptions options;
    options.dataDir = command.dataDir;
    options.assetsDir = assets;
    // Leaving the seed out is the same as giving 0.
    options.seed = command.seed.value_or(0);
    options.remoteConfigUrl = command.configUrl;
    // The callback holds a reference to the local binding, so it must not be called after
    // RunDesktopGame returns.
    return RunDesktopGame(options, [&game](Engine& engine) {
        if (game.resetStatics) {
            game.resetStatics();
        }
        game.registerScenes(engine);
        engine.LoadScene(game.firstScene);
    });
}

}  // namespace

// The headless program defines this same function to start the desktop program with argv, so a
// program links one definition or the other.
int RunDesktopCommand(const DesktopCommand& command, int argc, char** argv) {
    (void)argc;
    (void)argv;
    const bool shot = command.kind == DesktopCommand::Kind::Shot;
    std::filesystem::path assets;
    // The assets path goes in empty and is used below, so this call has to come first.
    if (const int status = StartGameCommand(command.logLevel, shot, assets); status != 0) {
        return status;
    }
    if (shot) {
        return RunShot(assets, command.out, command.shot, command.size);
    }
    return Play(assets, command);
}

}  // namespace quillow
