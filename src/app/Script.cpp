/*
 * Turns the text of a script into a list of checked commands without running any of them.
 * ParseScript cuts the text into lines, ParseScriptLine splits each line into tokens, and
 * LineParser checks their number and values and fills a ScriptCommand. The first line that is
 * refused ends the parse with a ScriptError carrying the file and line, so a caller gets a whole
 * script or none. The tokenizer knows neither, so it throws std::invalid_argument, which
 * ParseScriptLine converts.
 */
#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "app/NumberText.h"
#include "app/ScriptError.h"
#include "platform/Input.h"
#include "platform/MessageText.h"
#include "sim/Strategy.h"

namespace quillow {

// Walks the line once with one index, skipping blanks between words. A word that starts with a
// quote runs to the closing quote and may hold blanks or be empty; the quoted flag lets callers
// tell it from the same bare word. For example, tap "Big Barn" gives the tokens tap and Big Barn.
std::vector<ScriptToken> TokenizeScriptLine(const std::string& line) {
    std::vector<ScriptToken> tokens;
    size_t i = 0;
    // A carriage return counts as a blank, so lines ending in CR LF leave no stray character on
    // the last word.
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        ScriptToken token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char ch = line[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes only a quote or another backslash. Before anything else it
                // is kept as written, so "a\n" yields a, a backslash and n.
                if (ch == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    token.text.push_back(line[i++]);
                } else {
                    token.text.push_back(ch);
                }
            }
            // The loop also stops at the end of the line, so the flag is what tells a finished
            // word from an open one.
            if (!closed) {
                throw std::invalid_argument("a quoted word has no closing \"");
            }
            // Without this check "a"b would silently become two tokens.
            if (i < line.size() && !blank(line[i])) {
                throw std::invalid_argument("a quoted word must be followed by a blank");
            }
        } else {
            // Quotes inside a bare word are ordinary characters: a"b is one token of three
            // characters. A bare token is never empty, because the character at the start is known
            // not to be blank.
            while (i < line.size() && !blank(line[i])) {
                token.text.push_back(line[i++]);
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

namespace {

// Parses one line that has already been split. It needs at least one token, since the command word
// is read without a check, and it keeps only a reference to the file name, so that string must
// outlive it.
class LineParser {
  public:
    LineParser(const std::string& file, int line, std::vector<ScriptToken> tokens)
        : file_(file), line_(line), tokens_(std::move(tokens)) {}

    // Picks the branch by the first token and fills only the fields that command uses. Each branch
    // checks the number of tokens before it reads them by index.
    ScriptCommand Parse() {
        ScriptCommand c;
        c.line = line_;
        c.word = tokens_[0].text;
        const std::string& w = c.word;
        if (w == "wait") {
            c.kind = CommandKind::Wait;
            Count(1, "wait S");
            c.seconds = FrameSeconds(1);
        } else if (w == "frames") {
            c.kind = CommandKind::Frames;
            Count(1, "frames N");
            c.count = Integer(1, 0, kMaxScriptFrames);
        } else if (w == "tap") {
            c.kind = CommandKind::Tap;
            Count(1, "tap NAME");
            c.names.push_back(tokens_[1].text);
        } else if (w == "press") {
            c.kind = CommandKind::Press;
            Count(2, "press NAME S");
            c.names.push_back(tokens_[1].text);
            c.seconds = FrameSeconds(2);
        } else if (w == "swipe") {
            c.kind = CommandKind::Swipe;
            // The list of names is open-ended, so only a minimum is checked here instead of an
            // exact count.
            if (tokens_.size() < 2) {
                Fail("swipe needs at least one object: swipe NAME1 NAME2 ...");
            }
            for (size_t i = 1; i < tokens_.size(); ++i) {
                c.names.push_back(tokens_[i].text);
            }
        } else if (w == "key") {
            c.kind = CommandKind::Key;
            Count(1, "key K");
            c.key = KeyFromName(tokens_[1].text);
            if (c.key < 0) {
                Fail("unknown key " + Quoted(tokens_[1].text) + " (a letter, a digit or Escape)");
            }
        } else if (w == "video") {
            c.kind = CommandKind::Video;
            Count(1, "video watched|closed|failed|closed-then-rewarded");
            c.video = Video(tokens_[1].text);
        } else if (w == "remote") {
            c.kind = CommandKind::Remote;
            Count(1, "remote FILE|offline");
            // Only the bare word offline leaves the file unset; a quoted "offline" names a file of
            // that name.
            if (tokens_[1].text != "offline" || tokens_[1].quoted) {
                c.remoteFile = tokens_[1].text;
            }
        } else if (w == "background") {
            c.kind = CommandKind::Background;
            Count(1, "background S");
            c.seconds = NonNegative(1);
        } else if (w == "restart") {
            c.kind = CommandKind::Restart;
            if (tokens_.size() > 2) {
                Fail("restart takes at most one value: restart [S]");
            }
            // A restart without a value moves no time. These seconds have no upper limit here,
            // unlike those that are run as frames.
            c.seconds = tokens_.size() == 2 ? NonNegative(1) : 0.0;
        } else if (w == "clock") {
            c.kind = CommandKind::Clock;
            Count(1, "clock S");
            // Negative values are accepted here, so a script can ask for the clock to go back.
            c.seconds = Number(1);
        } else if (w == "grant") {
            c.kind = CommandKind::Grant;
            Count(1, "grant AMOUNT");
            c.amount = Number(1);
        } else if (w == "setlvl") {
            c.kind = CommandKind::SetLvl;
            Count(1, "setlvl N");
            c.count = Integer(1, 1, std::numeric_limits<int32_t>::max());
        } else if (w == "world") {
            c.kind = CommandKind::World;
            Count(1, "world N");
            c.count = Integer(1, 0, std::numeric_limits<int32_t>::max());
        } else if (w == "play") {
            c.kind = CommandKind::Play;
            if (tokens_.size() != 3 && tokens_.size() != 4) {
                Fail("play takes 2 or 3 values: play STRATEGY S [none|all]");
            }
            c.names.push_back(tokens_[1].text);
            const auto& names = StrategyNames();
            // Checking the strategy while parsing reports a misspelled name before any command has
            // run.
            if (std::find(names.begin(), names.end(), c.names[0]) == names.end()) {
                Fail("unknown strategy " + Quoted(c.names[0]) +
                     " (idle, casual, greedy or sweeper)");
            }
            c.seconds = FrameSeconds(2);
            // Without the fourth token the videos field keeps the default it was constructed with.
            if (tokens_.size() == 4) {
                if (tokens_[3].text != "none" && tokens_[3].text != "all") {
                    Fail(Quoted(tokens_[3].text) + " is not none or all");
                }
                c.videos = tokens_[3].text == "all";
            }
        } else if (w == "erase") {
            c.kind = CommandKind::Erase;
            Count(0, "erase");
        } else if (w == "pref") {
            c.kind = CommandKind::Pref;
            ParsePref(c);
        } else if (w == "dump") {
            c.kind = CommandKind::Dump;
            Count(0, "dump");
        } else if (w == "expect") {
            c.kind = CommandKind::Expect;
            ParseExpect(c);
        } else {
            Fail("unknown command " + Quoted(w));
        }
        return c;
    }

  private:
    // Being noreturn lets callers read an optional right after testing it, and lets Video end
    // without a return.
    [[noreturn]] void Fail(const std::string& message) const {
        throw ScriptError(file_, line_, message);
    }

    // Takes the number of values after the command word, hence the one added. A lone tap has one
    // token, so the message reads "tap takes 1 value, not 0: tap NAME".
    void Count(size_t values, const std::string& usage) const {
        if (tokens_.size() != values + 1) {
            std::ostringstream m;
            m << tokens_[0].text << " takes " << values << (values == 1 ? " value" : " values")
              << ", not " << tokens_.size() - 1 << ": " << usage;
            Fail(m.str());
        }
    }

    double Number(size_t i) const {
        const auto v = ParseDecimal(tokens_[i].text);
        if (!v) {
            Fail(WhyNotDecimal(tokens_[i].text));
        }
        return *v;
    }

    double NonNegative(size_t i) const {
        const double v = Number(i);
        if (v < 0.0) {
            Fail(Quoted(tokens_[i].text) + " must not be negative");
        }
        return v;
    }

    // Seconds that will be run as frames: bounded so that the frame count fits.
    double FrameSeconds(size_t i) const {
        // The limit is the frame maximum divided by 1000, so the frame count stays within that
        // maximum at any rate up to 1000 frames per second.
        const double v = NonNegative(i);
        if (v > static_cast<double>(kMaxScriptFrames) / 1000.0) {
            Fail(Quoted(tokens_[i].text) + " seconds is longer than a script may run at once");
        }
        return v;
    }

    int64_t Integer(size_t i, int64_t low, int64_t high) const {
        // Text that is no 64-bit integer is refused first with its own reason; the command's range
        // is checked only on a value that was read.
        const auto v = ParseInteger(tokens_[i].text);
        if (!v) {
            Fail(WhyNotInteger(tokens_[i].text));
        }
        if (*v < low || *v > high) {
            Fail(Quoted(tokens_[i].text) + " is out of range (" + std::to_string(low) + " to " +
                 std::to_string(high) + ")");
        }
        return *v;
    }

    VideoOutcome Video(const std::string& text) const {
        if (text == "watched")
            return VideoOutcome::Watched;
        if (text == "closed")
            return VideoOutcome::Closed;
        if (text == "failed")
            return VideoOutcome::Failed;
        if (text == "closed-then-rewarded")
            return VideoOutcome::ClosedThenRewarded;
        Fail("unknown video outcome " + Quoted(text) +
             " (watched, closed, failed or closed-then-rewarded)");
    }

    void ParsePref(ScriptCommand& c) const {
        Count(3, "pref KEY int|float|string VALUE");
        c.prefKey = tokens_[1].text;
        const std::string& kind = tokens_[2].text;
        const std::string& value = tokens_[3].text;
        if (kind == "int") {
            c.prefKind = PrefKind::Int;
            // The bounds passed to Integer are those of int32_t, so the narrowing cast cannot
            // change the value.
            c.prefInt = static_cast<int32_t>(Integer(3, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
        } else if (kind == "float") {
            c.prefKind = PrefKind::Float;
            const double v = Number(3);
            // The check is made on the double, because converting one beyond the float range is
            // undefined. So 1e39 is refused, while 0.1 is simply rounded to the nearest float.
            if (std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
                Fail(Quoted(value) + " is beyond the range of a float");
            }
            c.prefFloat = static_cast<float>(v);
        } else if (kind == "string") {
            c.prefKind = PrefKind::String;
            c.prefString = value;
        } else {
            Fail("unknown preference kind " + Quoted(kind) + " (int, float or string)");
        }
    }

    void ParseExpect(ScriptCommand& c) const {
        Count(3, "expect PATH OP VALUE");
        c.path = tokens_[1].text;
        // A path can be empty only when it was written as "", since bare words have at least one
        // character.
        if (c.path.empty()) {
            Fail("expect needs a path");
        }
        c.opText = tokens_[2].text;
        const std::string& op = c.opText;
        if (op == "==") {
            c.op = ExpectOp::Equal;
        } else if (op == "!=") {
            c.op = ExpectOp::NotEqual;
        } else if (op == "<") {
            c.op = ExpectOp::Less;
        } else if (op == "<=") {
            c.op = ExpectOp::LessEqual;
        } else if (op == ">") {
            c.op = ExpectOp::Greater;
        } else if (op == ">=") {
            c.op = ExpectOp::GreaterEqual;
        } else if (op == "~") {
            c.op = ExpectOp::Near;
        } else if (op == "contains") {
            c.op = ExpectOp::Contains;
        } else {
            Fail("unknown comparison " + Quoted(op) + " (==, !=, <, <=, >, >=, ~ or contains)");
        }
        // The whole token is kept, so the quoted flag stays available along with the text.
        c.value = tokens_[3];
        // Equality, inequality and contains accept any text; the ordering operators and ~ need a
        // number.
        const bool numeric = c.op == ExpectOp::Less || c.op == ExpectOp::LessEqual ||
                             c.op == ExpectOp::Greater || c.op == ExpectOp::GreaterEqual ||
                             c.op == ExpectOp::Near;
        // Catches a line such as expect PATH < abc at parse time. Only the text is tested, so a
        // quoted "5" passes as a number.
        if (numeric && !ParseDecimal(c.value.text)) {
            Fail(op + " compares numbers, and " + WhyNotDecimal(c.value.text));
        }
    }

    const std::string& file_;
    int line_;
    std::vector<ScriptToken> tokens_;
};

}  // namespace

// Returns nothing for a blank line or a comment, which callers skip.
std::optional<ScriptCommand> ParseScriptLine(const std::string& text, const std::string& file,
                                             int line) {
    std::vector<ScriptToken> tokens;
    try {
        tokens = TokenizeScriptLine(text);
    } catch (const std::invalid_argument& e) {
        throw ScriptError(file, line, e.what());
    }
    // The order of the tests matters: the first token must exist, and a quoted one may be empty,
    // so its first character is read only for a bare word. A # later in the line does not start a
    // comment: in tap a #b it is an extra value and is refused.
    if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#')) {
        return std::nullopt;
    }
    return LineParser(file, line, std::move(tokens)).Parse();
}

// A last line without a newline is still parsed, and empty text gives a script with no commands.
Script ParseScript(const std::string& text, const std::string& file) {
    Script script;
    script.file = file;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before parsing, so line numbers start at 1 and include the blank and comment
        // lines that add no command.
        ++number;
        if (auto command = ParseScriptLine(line, file, number)) {
            script.commands.push_back(std::move(*command));
        }
    }
    return script;
}

}  // namespace quillow
