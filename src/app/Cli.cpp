/*
 * Declares the whole command line on one CLI11 parser, parses once, then runs the branch of the
 * subcommand that was seen. Options are bound by reference to local variables of RunCli, so these
 * hold their defaults until the parse and must outlive it. Export, import and format are
 * dispatched before any log or game data is set up. Simulate and script first go through
 * StartGameCommand, which picks the log level and finds the data folder. No command, or `shot`,
 * ends in RunDesktopCommand with the process's own arguments.
 */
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
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/DesktopCommands.h"
#include "app/FormatTool.h"
#include "app/GameBinding.h"
#include "app/LogLevel.h"
#include "app/NumberOptions.h"
#include "app/SaveTransferTool.h"
#include "app/ScriptTool.h"
#include "core/NumberSystem.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/MessageText.h"
#include "sim/SimulateCommand.h"

namespace quillow {

// The level is settled before a logger is created, so a bad one returns 2 with spdlog's default
// logger still in place. The option, the environment's QUILLOW_LOG (null when unset) and the
// fallback all go to ChooseLogLevel, whose std::invalid_argument carries the text shown.
int LogToStandardError(const std::optional<std::string>& level, bool headless) {
    spdlog::level::level_enum chosen;
    try {
        chosen = ChooseLogLevel(level, std::getenv("QUILLOW_LOG"),
                                headless ? spdlog::level::warn : spdlog::level::info);
    } catch (const std::invalid_argument& e) {
        std::cerr << "quillow: error: " << e.what() << '\n';
        return 2;
    }
    // Call this once per process: spdlog registers loggers by name and throws when "quillow" is
    // already taken.
    auto logger = spdlog::stderr_color_mt("quillow");
    logger->set_level(chosen);
    spdlog::set_default_logger(logger);
    return 0;
}

// The log comes first, so a wrong level is reported before the data folder is looked for. `assets`
// is assigned only when GameDataDir returns; on status 2 the caller must not use it.
int StartGameCommand(const std::optional<std::string>& level, bool headless,
                     std::filesystem::path& assets) {
    if (const int status = LogToStandardError(level, headless); status != 0) {
        return status;
    }
    try {
        assets = GameDataDir();
    } catch (const std::exception& e) {
        std::cerr << "quillow: error: " << e.what() << '\n';
        return 2;
    }
    return 0;
}

namespace {

// Read as decimal: a seed outside 64 bits would be wrapped or cut silently, and "010" taken as
// octal.
const CLI::Validator kSeedText = SeedOption();
const CLI::Validator kFrameRateText = WholeNumberOption(1, 1000, "FPS");

// A CLI11 validator answers with an empty string for an accepted value; any other string is the
// error message shown to the user.
const CLI::Validator kLogLevelText(
    [](const std::string& text) {
        return ParseLogLevel(text) ? std::string()
                                   : "the log level must be one of " + std::string(kLogLevelNames);
    },
    "LEVEL");

}  // namespace

int RunCli(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write then fails like any other, and the game says so
    // and keeps the player's data, instead of the process being killed mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Quillow, an idle farming game. With no command it opens the game's window.",
                 "quillow"};
    // Zero allows the bare program, which opens the window. At most one means the tests after the
    // parse never find two commands set, so their order does not decide which one runs.
    app.require_subcommand(0, 1);
    // A mistyped argument is shown escaped and cut, like every value in our messages.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return Escaped(e.what(), 2 * kMessageValueLimit) +
               "\nRun with --help for more information.\n";
    });

    // The window and `shot` run in the desktop program (see DesktopCommands.h).
    DesktopCommand desktop;
    // A --data-dir before the command name fills only this field. Script, shot and the save
    // transfer commands bind the same option name to variables of their own.
    app.add_option("--data-dir", desktop.dataDir,
                   "Folder of the save (default: the user's data folder)");
    // The validator sees the raw text before CLI11 converts it to a number, which is why the check
    // can refuse what the conversion would accept.
    app.add_option("--seed", desktop.seed, "Seed of the random source")->transform(kSeedText);
    app.add_option("--config-url", desktop.configUrl,
                   "https:// address of the configuration document (default: the game data's; "
                   "empty: no fetch)");
    app.add_flag("--developer", desktop.developer,
                 "Play with the developer tools: the code-locked test panels, the developer panel "
                 "on the D key (with DELETE SAVE) and the frame-time overlay");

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

    // Takes the parser before the parse and is asked through parsed() afterwards, so it has to be
    // built here and stay alive until the dispatch.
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

    // Export and import share this variable; since one run has at most one command, only one of
    // them can fill it.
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

#ifdef QUILLOW_HAS_DESKTOP
    // An alias into `desktop`, so that what the shot options fill travels with the struct to
    // RunDesktopCommand.
    ScriptOptions& shot = desktop.shot;
    std::string shotDataDir;
    CLI::App* shotCommand = app.add_subcommand(
        "shot", "Run a script headless, then draw the screen it ends on into a PNG file");
    shotCommand->add_option("OUT", desktop.out, "The PNG file to write")->required();
    shotCommand->add_option("--script", shot.file,
                            "The script to run first, or - for standard input");
    shotCommand->add_option("--size", desktop.size, "Picture size WIDTHxHEIGHT (default 540x960)");
    shotCommand->add_option("--data-dir", shotDataDir,
                            "Folder of the save, kept afterwards (default: a temporary folder)");
    shotCommand->add_option("--seed", shot.seed, "Seed of the random source")->transform(kSeedText);
    shotCommand->add_option("--remote", shot.remoteFile,
                            "A configuration document the configuration server serves");
#endif

    // Each command given the option writes the same field. `--log-level` therefore works before or
    // after `script`, and the dispatch reads desktop.logLevel in both cases.
    const auto addLogLevel = [&desktop](CLI::App* command) {
        command
            ->add_option("--log-level", desktop.logLevel,
                         "How much to log on standard error: " + std::string(kLogLevelNames) +
                             " (default: $QUILLOW_LOG, else warn headless and info in the window)")
            ->check(kLogLevelText);
    };
    addLogLevel(&app);
    addLogLevel(scriptCommand);
#ifdef QUILLOW_HAS_DESKTOP
    addLogLevel(shotCommand);
#endif

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help too, with code 0; exit() prints the help or the error and
        // returns the code. Its error codes are folded into 2, so that 1 keeps its meaning of a
        // failed expect: a missing script FILE throws with 106 and leaves as 2.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    // A CLI::App converts to true once its command was parsed.
    if (*exportCommand || *importCommand) {
        const std::filesystem::path dir = transferDataDir.empty()
                                              ? DataFolder::DefaultRoot()
                                              : std::filesystem::path(transferDataDir);
        return *exportCommand ? RunExportTool(dir, exportFile, std::cout, std::cerr)
                              : RunImportTool(dir, importFile, std::cout, std::cerr);
    }
    if (*formatCommand) {
        // Dereferenced without a test because the IsMember check above lets only three names
        // through. A name added to that list must also be known to NotationFromName.
        NumberSystem::notation = *NumberSystem::NotationFromName(notation);
        // Has to come before the first input or output on the standard streams. Afterwards C stdio
        // and the C++ streams buffer separately, so printf output would no longer keep its place
        // among lines written to std::cout.
        std::ios::sync_with_stdio(false);
        return RunFormatTool(formatValues, std::cin, std::cout, std::cerr);
    }
    if (simulate.parsed()) {
        std::filesystem::path assets;
        if (const int status = StartGameCommand(desktop.logLevel, true, assets); status != 0) {
            return status;
        }
        return simulate.Run(QuillowGame(assets), std::cout, std::cerr);
    }
    if (*scriptCommand) {
        std::filesystem::path assets;
        if (const int status = StartGameCommand(desktop.logLevel, true, assets); status != 0) {
            return status;
        }
        // The folder was parsed as plain text and is copied in only now; left empty, it stands for
        // the temporary folder the help text promises.
        script.dataDir = scriptDataDir;
        return RunScriptTool(script, QuillowGame(assets), std::cin, std::cout, std::cerr);
    }
#ifdef QUILLOW_HAS_DESKTOP
    if (*shotCommand) {
        desktop.kind = DesktopCommand::Kind::Shot;
        shot.dataDir = shotDataDir;
    }
#endif
    // Reached with no command, when `kind` still has its default Play, or with `shot`. Neither the
    // log nor the data folder has been set up on this path.
    return RunDesktopCommand(desktop, argc, argv);
}

}  // namespace quillow
