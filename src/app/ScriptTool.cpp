/*
 * Turns the options of a script run into a session, runs the script on it and maps the outcome to
 * an exit status. RunScriptTool first builds the session settings and the dump, then reads a
 * script file whole or leaves standard input to be read line by line, and only then creates the
 * session. Helpers report trouble by throwing, and the handlers at the end of RunScriptTool choose
 * the message and the status. A run counts as successful only once the session has also finished
 * and saved.
 */
#include "app/ScriptTool.h"

#include <ctime>
#include <fstream>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "app/ScriptError.h"
#include "app/ScriptRunner.h"
#include "platform/MessageText.h"
#include "platform/PrefStore.h"
#include "platform/SafeFile.h"

namespace quillow {

Script LoadScript(const std::string& file, std::istream& stdIn) {
    if (file == "-") {
        // Held to the size a script file may have, read one byte past it to tell.
        std::string text;
        std::streambuf* source = stdIn.rdbuf();
        for (int ch = source->sbumpc(); ch != std::char_traits<char>::eof();
             ch = source->sbumpc()) {
            // Checked before the append, so input of exactly kMaxReadBytes is accepted and the
            // next byte is refused.
            if (text.size() == kMaxReadBytes) {
                const std::string why =
                    "it is larger than " + std::to_string(kMaxReadBytes) + " bytes";
                throw std::runtime_error("cannot read the script on standard input: " + why);
            }
            text.push_back(static_cast<char>(ch));
        }
        // ScriptRunner compares against this exact name to decide how relative `remote` paths are
        // resolved, so the two must stay the same.
        return ParseScript(text, "<stdin>");
    }
    std::string error;
    const auto text = ReadRegularFile(file, kMaxReadBytes, &error);
    if (!text) {
        throw std::runtime_error("cannot read script " + Escaped(file) + ": " + error);
    }
    return ParseScript(*text, file);
}

std::string ReadScriptInput(const std::string& file) {
    std::string error;
    auto text = ReadRegularFile(file, kMaxReadBytes, &error);
    if (!text) {
        throw std::runtime_error("cannot read " + Escaped(file) + ": " + error);
    }
    return std::move(*text);
}

// Gives none for text that does not parse. The offset has to be worked out for the given date,
// because a zone with summer time has a different one in January and in July.
std::optional<LocalTime> ParseStartTime(const std::string& text) {
    // Read once in UTC to check the form, then ask the time zone for the offset in force then.
    const auto utc = LocalTime::ParseIsoLocal(text, 0);
    if (!utc) {
        return std::nullopt;
    }
    std::tm fields{};
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &fields.tm_year, &fields.tm_mon,
                    &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    // A negative value makes mktime work out for itself whether summer time applies on that date.
    fields.tm_isdst = -1;
    const std::time_t instant = std::mktime(&fields);
    int32_t offset = 0;
    // mktime returns -1 when it cannot represent the time; the offset then stays 0 and the text is
    // read as UTC.
    if (instant != static_cast<std::time_t>(-1)) {
        std::tm local{};
        localtime_r(&instant, &local);
        // Seconds east of UTC, so a zone two hours ahead gives 7200.
        offset = static_cast<int32_t>(local.tm_gmtoff);
    }
    return LocalTime::ParseIsoLocal(text, offset);
}

GameSession::Options SessionOptionsFor(const ScriptOptions& options) {
    // Checked first, as the frame length below divides by this number; 60 gives frames of about
    // 0.0167 seconds.
    if (options.fps < 1 || options.fps > 1000) {
        throw std::invalid_argument("--fps must lie between 1 and 1000, not " +
                                    std::to_string(options.fps));
    }
    GameSession::Options session;
    session.dataDir = options.dataDir;
    session.frameSeconds = 1.0f / static_cast<float>(options.fps);
    // The test is whether a seed was given, not its value, so an explicit seed of 0 is used as it
    // is.
    session.seed = options.seed ? *options.seed : std::random_device{}();
    if (options.start) {
        const auto start = ParseStartTime(*options.start);
        if (!start) {
            throw std::invalid_argument("--start " + Quoted(*options.start) +
                                        " is not a time of the form YYYY-MM-DDTHH:MM:SS");
        }
        session.start = *start;
    } else {
        session.start = SystemClock().Now();
    }
    if (!options.remoteFile.empty()) {
        try {
            session.remoteDocument = ReadScriptInput(options.remoteFile);
        } catch (const std::runtime_error& e) {
            // Thrown again with the option's name, so the user can tell this file from the script
            // itself.
            throw std::invalid_argument(std::string("--remote: ") + e.what());
        }
    }
    return session;
}

StateDump GameStateDump(const GameBinding& game) {
    StateDump dump;
    StateDump::AddEngineHead(dump);
    // The hook is optional; without it the tail follows the head directly. The order of these
    // calls is the order of the printed sections.
    if (game.addDumpSections) {
        game.addDumpSections(dump);
    }
    StateDump::AddEngineTail(dump);
    return dump;
}

int RunScriptTool(const ScriptOptions& options, const GameBinding& game, std::istream& stdIn,
                  std::ostream& out, std::ostream& err) {
    try {
        const GameSession::Options sessionOptions = SessionOptionsFor(options);
        const StateDump dump = GameStateDump(game);
        // Standard input runs line by line as it comes, for a program at the other end of a pipe;
        // a file is read and checked whole first.
        std::optional<Script> script;
        // Reading the file before the session exists means a bad line anywhere in it stops the
        // tool before the game starts.
        if (options.file != "-") {
            script = LoadScript(options.file, stdIn);
        }
        GameSession session(game, sessionOptions);
        ScriptRunner runner(session, dump, out);
        if (script) {
            runner.Run(*script);
        } else {
            runner.RunLines(stdIn, "<stdin>");
        }
        // Reached only when no command threw. A failed save gets its own status even though the
        // whole script ran.
        if (!session.Finish()) {
            out.flush();
            err << "quillow script: error: the game's progress was not saved: "
                << session.SaveProblem() << '\n';
            return kExitSaveFailed;
        }
        return 0;
    } catch (const ExpectFailure& e) {
        // Dumps are flushed before the message is written, so they come first when both streams go
        // to the same place. The other handlers do the same.
        out.flush();
        err << e.what() << '\n';
        return 1;
    } catch (const GameSession::SaveUnavailable& e) {
        out.flush();
        err << "quillow script: error: " << e.what() << '\n';
        // This type and the two script errors need handlers ahead of the one for std::exception,
        // which would otherwise catch them and return 2.
        return 1;
    } catch (const ScriptError& e) {
        out.flush();
        err << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        out.flush();
        // These messages, such as a bad option or an unreadable file, carry no script line, so the
        // tool's name is put in front.
        err << "quillow script: error: " << e.what() << '\n';
        return 2;
    }
}

}  // namespace quillow
