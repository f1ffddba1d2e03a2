#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/ScriptTool.h"

namespace quillow {

// A command that needs the desktop back end: the window (no command) or `quillow shot`. The
// `quillow` program carries only the headless back end, so that script, format and the other
// tools start without loading SDL or libcurl; it parses these commands like any other and hands
// them, with its own arguments, to the desktop program beside it, which runs them.
struct DesktopCommand {
    enum class Kind { Play, Shot };
    Kind kind = Kind::Play;

    // Play: the window.
    std::string dataDir;
    std::optional<uint64_t> seed;
    std::optional<std::string> configUrl;
    // --developer: the world scenes carry the developer tools.
    bool developer = false;
    // --log-level of any command, checked when parsed.
    std::optional<std::string> logLevel;

    // Shot: the script run first and the picture it ends on.
    std::string out;
    std::string size = "540x960";
    ScriptOptions shot;
};

// Runs the command; `argc` and `argv` are the process's own, for the hand-off. Returns the
// process exit status as RunCli does.
int RunDesktopCommand(const DesktopCommand& command, int argc, char** argv);

// Log lines go to standard error, so that standard output carries only what a command prints, at
// the level chosen (see ChooseLogLevel; headless commands default to warnings). Returns 0, or 2
// after naming a level that is not one.
int LogToStandardError(const std::optional<std::string>& level, bool headless);

// What every command that plays the game does first: the log as above, then the game's data
// folder found into `assets`. Returns 0, or 2 after saying what is wrong.
int StartGameCommand(const std::optional<std::string>& level, bool headless,
                     std::filesystem::path& assets);

}  // namespace quillow
