#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/GameBinding.h"
#include "app/GameSession.h"
#include "app/Script.h"
#include "platform/Clock.h"

namespace quillow {

class StateDump;

// The options of `quillow script` (and of `quillow shot`, which runs a script first).
struct ScriptOptions {
    std::string file;                  // "-" for standard input
    std::filesystem::path dataDir;     // empty: a temporary folder
    std::optional<uint64_t> seed;      // none: a fresh random seed
    std::optional<std::string> start;  // "YYYY-MM-DDTHH:MM:SS" local; none: now
    int fps = 60;
    // A file whose text the headless configuration server serves; empty: it is offline.
    std::string remoteFile;
};

// The whole text of a file a script names; throws std::runtime_error naming it when it cannot be
// read.
std::string ReadScriptInput(const std::string& file);

// Reads and checks the script named by `file` ("-" reads `stdIn`). Throws ScriptError for a
// bad line and std::runtime_error for a file that cannot be read, or for either one larger than
// a script file may be.
Script LoadScript(const std::string& file, std::istream& stdIn);

// A local wall-clock time "YYYY-MM-DDTHH:MM:SS" in this machine's time zone.
std::optional<LocalTime> ParseStartTime(const std::string& text);

// The session settings for the options; throws std::invalid_argument for a bad start time or
// frame rate.
GameSession::Options SessionOptionsFor(const ScriptOptions& options);

// The engine's sections with the game's between them.
StateDump GameStateDump(const GameBinding& game);

// `quillow script`: runs the script from a cold start and returns the exit status: 0 when it
// ran to the end, 1 at the first failed expect, 2 for a script or usage error. Dumps go to
// `out`, messages to `err`.
int RunScriptTool(const ScriptOptions& options, const GameBinding& game, std::istream& stdIn,
                  std::ostream& out, std::ostream& err);

}  // namespace quillow
