#include "app/Cli.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FormatTool.h"
#include "app/GameBinding.h"
#include "app/LogLevel.h"
#include "app/SaveTransferTool.h"
#include "app/ScriptError.h"
#include "app/ScriptRunner.h"
#include "app/ScriptTool.h"
#include "core/NumberSystem.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/MessageText.h"
#include "sim/SimulateCommand.h"

#if defined(QUILLOW_HAS_DESKTOP) && __has_include("platform/desktop/DesktopGame.h")
#include "platform/desktop/DesktopGame.h"
#define QUILLOW_HAS_DESKTOP_GAME 1
#endif

namespace quillow {

namespace {

// Log lines go to standard error, so that standard output carries only what a command prints.
void LogToStandardError(spdlog::level::level_enum level) {
    auto logger = spdlog::stderr_color_mt("quillow");
    logger->set_level(level);
    spdlog::set_default_logger(logger);
}

// TEXT as a whole number made of decimal digits only, when it fits T.
template <typename T>
std::optional<T> Digits(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto parsed = std::from_chars(text.data(), end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end) {
        return std::nullopt;
    }
    return value;
}

// A seed is a whole number from 0 to 2^64 - 1; anything else would be wrapped or cut silently.
// The text is handed on in its plain decimal form, so that a leading 0 never reads as octal.
const CLI::Validator kSeedText(
    [](std::string& text) {
        const auto seed = Digits<uint64_t>(text);
        if (!seed) {
            return Quoted(text) + " is not a whole number from 0 to " + std::to_string(UINT64_MAX);
        }
        text = std::to_string(*seed);
        return std::string();
    },
    "SEED");

// A frame rate is a decimal whole number from 1 to 1000 ("010" is ten, "0x10" no number).
const CLI::Validator kFrameRateText(
    [](std::string& text) {
        const auto fps = Digits<int>(text);
        if (!fps || *fps < 1 || *fps > 1000) {
            return Quoted(text) + " is not a whole number from 1 to 1000";
        }
        text = std::to_string(*fps);
        return std::string();
    },
    "FPS");

const CLI::Validator kLogLevelText(
    [](const std::string& text) {
        return ParseLogLevel(text) ? std::string()
                                   : "the log level must be one of " + std::string(kLogLevelNames);
    },
    "LEVEL");

#ifdef QUILLOW_HAS_DESKTOP_GAME
// Reads "WxH" with both sides between 16 and 8192 pixels.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto w = Digits<int>(std::string_view(text).substr(0, x));
    const auto h = Digits<int>(std::string_view(text).substr(x + 1));
    if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192) {
        return std::nullopt;
    }
    return std::make_pair(*w, *h);
}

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
        // A screenshot the game takes (the share's) is the screen as this shot draws it.
        sessionOptions.screenCapture = [assets, width = pixels->first,
                                        height = pixels->second](Engine& engine) {
            return RenderSceneToImage(engine, assets, width, height, nullptr).value_or(RgbImage{});
        };
        std::optional<Script> script;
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
        if (!RenderSceneToPng(session.engine(), assets, pixels->first, pixels->second, out,
                              &error)) {
            std::cerr << "quillow shot: error: " << error << '\n';
            return 2;
        }
        if (!session.Finish()) {
            std::cerr << "quillow shot: error: the game's progress was not saved: "
                      << session.SaveProblem() << '\n';
            return kExitSaveFailed;
        }
        return 0;
    } catch (const ExpectFailure& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const ScriptError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "quillow shot: error: " << e.what() << '\n';
        return 2;
    }
}
#endif

int Play(const std::filesystem::path& assets, const std::string& dataDir,
         std::optional<uint64_t> seed, const std::optional<std::string>& configUrl) {
#ifdef QUILLOW_HAS_DESKTOP_GAME
    const GameBinding game = QuillowGame(assets);
    if (!game.registerScenes) {
        std::cerr << "quillow: error: this build carries no game scenes to play\n";
        return 2;
    }
    DesktopGameOptions options;
    options.dataDir = dataDir;
    options.assetsDir = assets;
    options.seed = seed.value_or(0);
    options.remoteConfigUrl = configUrl;
    return RunDesktopGame(options, [&game](Engine& engine) {
        if (game.resetStatics) {
            game.resetStatics();
        }
        game.registerScenes(engine);
        engine.LoadScene(game.firstScene);
    });
#else
    (void)assets;
    (void)dataDir;
    (void)seed;
    (void)configUrl;
    std::cerr << "quillow: this build has no window to play in (it was built without the desktop "
                 "back end); try quillow script or quillow format\n";
    return 1;
#endif
}

}  // namespace

int RunCli(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write then fails like any other, and the game says so
    // and keeps the player's data, instead of the process being killed mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Quillow, an idle farming game. With no command it opens the game's window.",
                 "quillow"};
    app.require_subcommand(0, 1);
    // A mistyped argument is shown escaped and cut, like every value in our messages.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return Escaped(e.what(), 2 * kMessageValueLimit) +
               "\nRun with --help for more information.\n";
    });

    std::string playDataDir;
    std::optional<uint64_t> playSeed;
    app.add_option("--data-dir", playDataDir,
                   "Folder of the save (default: the user's data folder)");
    app.add_option("--seed", playSeed, "Seed of the random source")->transform(kSeedText);
    std::optional<std::string> playConfigUrl;
    app.add_option("--config-url", playConfigUrl,
                   "https:// address of the configuration document (default: the game data's; "
                   "empty: no fetch)");

    ScriptOptions script;
    std::string scriptDataDir;
    CLI::App* scriptCommand = app.add_subcommand(
        "script", "Play a script headless from a cold start; see docs/scripting.md");
    scriptCommand->add_option("FILE", script.file, "The script, or - for standard input")
        ->required();
    scriptCommand->add_option(
        "--data-dir", scriptDataDir,
        "Folder of the save, kept afterwards (default: a temporary folder, removed at the end)");
    scriptCommand->add_option("--seed", script.seed, "Seed of the random source")
        ->transform(kSeedText);
    scriptCommand->add_option("--start", script.start,
                              "Local wall-clock time at start, YYYY-MM-DDTHH:MM:SS (default: now)");
    scriptCommand->add_option("--fps", script.fps, "Fixed frame rate (default 60)")
        ->transform(kFrameRateText);
    scriptCommand->add_option(
        "--remote", script.remoteFile,
        "A configuration document the game's configuration server serves (default: offline)");

    const SimulateCommand simulate(app);

    std::vector<std::string> formatValues;
    CLI::App* formatCommand = app.add_subcommand(
        "format", "Print each amount as the game shows it: one decimal, a tab, two decimals");
    formatCommand->add_option("VALUE", formatValues,
                              "Amounts; none, or -, reads them from standard input, one a line");
    std::string notation = "suffixes";
    formatCommand
        ->add_option("--notation", notation,
                     "How amounts of 1000 and more are written: suffixes (12.35K, the default), "
                     "scientific (1.23e4) or engineering (12.35e3)")
        ->check(CLI::IsMember({"suffixes", "scientific", "engineering"}));

    std::string transferDataDir;
    std::string exportFile;
    CLI::App* exportCommand = app.add_subcommand(
        "export", "Write the whole save as one line of text, to move it to another machine");
    exportCommand->add_option("FILE", exportFile, "The file to write (default: standard output)");
    exportCommand->add_option("--data-dir", transferDataDir,
                              "Folder of the save (default: the user's data folder)");
    std::string importFile;
    CLI::App* importCommand = app.add_subcommand(
        "import", "Replace the save with an exported one, keeping the current save as a backup");
    importCommand->add_option("FILE", importFile, "The exported save")->required();
    importCommand->add_option("--data-dir", transferDataDir,
                              "Folder of the save (default: the user's data folder)");

#ifdef QUILLOW_HAS_DESKTOP_GAME
    std::string shotOut;
    std::string shotSize = "540x960";
    ScriptOptions shot;
    std::string shotDataDir;
    CLI::App* shotCommand = app.add_subcommand(
        "shot", "Run a script headless, then draw the screen it ends on into a PNG file");
    shotCommand->add_option("OUT", shotOut, "The PNG file to write")->required();
    shotCommand->add_option("--script", shot.file,
                            "The script to run first, or - for standard input");
    shotCommand->add_option("--size", shotSize, "Picture size WIDTHxHEIGHT (default 540x960)");
    shotCommand->add_option("--data-dir", shotDataDir,
                            "Folder of the save, kept afterwards (default: a temporary folder)");
    shotCommand->add_option("--seed", shot.seed, "Seed of the random source")->transform(kSeedText);
    shotCommand->add_option("--remote", shot.remoteFile,
                            "A configuration document the configuration server serves");
#endif

    std::optional<std::string> logLevel;
    const auto addLogLevel = [&logLevel](CLI::App* command) {
        command
            ->add_option("--log-level", logLevel,
                         "How much to log on standard error: " + std::string(kLogLevelNames) +
                             " (default: $QUILLOW_LOG, else warn headless and info in the window)")
            ->check(kLogLevelText);
    };
    addLogLevel(&app);
    addLogLevel(scriptCommand);
#ifdef QUILLOW_HAS_DESKTOP_GAME
    addLogLevel(shotCommand);
#endif

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (*exportCommand || *importCommand) {
        const std::filesystem::path dir = transferDataDir.empty()
                                              ? DataFolder::DefaultRoot()
                                              : std::filesystem::path(transferDataDir);
        return *exportCommand ? RunExportTool(dir, exportFile, std::cout, std::cerr)
                              : RunImportTool(dir, importFile, std::cout, std::cerr);
    }
    if (*formatCommand) {
        NumberSystem::notation = *NumberSystem::NotationFromName(notation);
        std::ios::sync_with_stdio(false);
        return RunFormatTool(formatValues, std::cin, std::cout, std::cerr);
    }
    bool headless = scriptCommand->parsed() || simulate.parsed();
#ifdef QUILLOW_HAS_DESKTOP_GAME
    headless = headless || shotCommand->parsed();
#endif
    try {
        LogToStandardError(ChooseLogLevel(logLevel, std::getenv("QUILLOW_LOG"),
                                          headless ? spdlog::level::warn : spdlog::level::info));
    } catch (const std::invalid_argument& e) {
        std::cerr << "quillow: error: " << e.what() << '\n';
        return 2;
    }
    std::filesystem::path assets;
    try {
        assets = GameDataDir();
    } catch (const std::exception& e) {
        std::cerr << "quillow: error: " << e.what() << '\n';
        return 2;
    }
    if (simulate.parsed()) {
        return simulate.Run(QuillowGame(assets), std::cout, std::cerr);
    }
    if (*scriptCommand) {
        script.dataDir = scriptDataDir;
        return RunScriptTool(script, QuillowGame(assets), std::cin, std::cout, std::cerr);
    }
#ifdef QUILLOW_HAS_DESKTOP_GAME
    if (*shotCommand) {
        shot.dataDir = shotDataDir;
        return RunShot(assets, shotOut, shot, shotSize);
    }
#endif
    return Play(assets, playDataDir, playSeed, playConfigUrl);
}

}  // namespace quillow
