#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/FakeServices.h"

namespace quillow {

enum class CommandKind {
    Wait,
    Frames,
    Tap,
    Press,
    Swipe,
    Key,
    Video,
    Background,
    Restart,
    Clock,
    Grant,
    SetLvl,
    World,
    Erase,
    Pref,
    Remote,
    Dump,
    Expect,
    Play,
};

enum class PrefKind { Int, Float, String };

enum class ExpectOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Near, Contains };

// One word of a script line; `quoted` tells a "..." word from a bare one.
struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// One checked line of a script. Only the fields of its kind are meaningful.
struct ScriptCommand {
    int line = 0;
    CommandKind kind = CommandKind::Dump;
    std::string word;
    double seconds = 0.0;            // wait, press, background, restart, clock
    int64_t count = 0;               // frames, setlvl, world
    double amount = 0.0;             // grant
    std::vector<std::string> names;  // tap, press, swipe
    int key = -1;                    // key
    VideoOutcome video = VideoOutcome::Watched;
    bool videos = false;  // play: watch every video offered
    std::string prefKey;
    PrefKind prefKind = PrefKind::Int;
    int32_t prefInt = 0;
    float prefFloat = 0.0f;
    std::string prefString;
    std::string remoteFile;  // remote: the document file; empty for offline
    std::string path;        // expect
    ExpectOp op = ExpectOp::Equal;
    std::string opText;
    ScriptToken value;  // expect
};

struct Script {
    std::string file;  // as named in messages ("<stdin>" for standard input)
    std::vector<ScriptCommand> commands;
};

// Reads a whole script, checking every line before anything runs. Throws ScriptError naming
// the file and line of the first bad one.
Script ParseScript(const std::string& text, const std::string& file);
// Checks one line, numbered `line`: its command, or none for a blank line or a comment. Throws
// ScriptError as ParseScript does.
std::optional<ScriptCommand> ParseScriptLine(const std::string& text, const std::string& file,
                                             int line);

// Splits one line into words: blanks separate them, "..." keeps blanks and takes \" and \\.
// Throws std::invalid_argument for an unterminated quote.
std::vector<ScriptToken> TokenizeScriptLine(const std::string& line);

// The longest a `wait` or `press` may run, so that frame counts stay in range.
constexpr int64_t kMaxScriptFrames = 100'000'000;

}  // namespace quillow
