/*
 * Runs the quillow program with chosen arguments and standard input, then compares its exit
 * status, output and error text with exact expectations. Script tests usually build their
 * arguments with Script, whose fixed start time and seed keep clock readings and messages
 * repeatable, and many compare just the first line of the error text through FirstLine. Status 2
 * is expected for input that is refused, 1 for an expect that does not hold, and 0 when the
 * script's own expectations are met, so many scripts carry their checks inside them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/RunQuillow.h"

// What the tools make of hostile or mistaken input: numbers, clock moves, JSON operands, files
// that are folders, and the values their messages echo.

namespace quillow {
namespace {

using process::RunQuillow;

// `quillow script -` from a fixed start, seeded unless `more` gives the seed.
std::vector<std::string> Script(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"script", "-", "--start", "2027-05-01T09:00:00"};
    // A seed passed by the caller suppresses the default one, so the option never appears twice
    // when a test is about --seed itself.
    if (std::find(more.begin(), more.end(), "--seed") == more.end()) {
        more.insert(more.end(), {"--seed", "1"});
    }
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Text without a newline comes back whole, because find then returns npos and substr runs to the
// end. Empty text gives an empty string.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(ToolInputsTest, ClockMovesBeyondTheDatesASaveHoldsAreScriptErrors) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"clock 9.2e11\n",
         "<stdin>:1: error: moving the clock by 9.2e+11 seconds from 2027-05-01T09:00:00 leaves "
         "the dates a save can hold (years 1 to 9999)"},
        {"clock 9e11\n",
         "<stdin>:1: error: moving the clock by 9e+11 seconds from 2027-05-01T09:00:00 leaves "
         "the dates a save can hold (years 1 to 9999)"},
        {"clock -1e11\n",
         "<stdin>:1: error: moving the clock by -1e+11 seconds from 2027-05-01T09:00:00 leaves "
         "the dates a save can hold (years 1 to 9999)"},
        {"dump\nbackground 1e300\n",
         "<stdin>:2: error: moving the clock by 1e+300 seconds from 2027-05-01T09:00:00 leaves "
         "the dates a save can hold (years 1 to 9999)"},
        {"clock 2.5e11\nrestart 1e10\n",
         "<stdin>:2: error: moving the clock by 1e+10 seconds from 9949-07-07T21:26:40 leaves "
         "the dates a save can hold (years 1 to 9999)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto r = RunQuillow(Script(), c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(FirstLine(r.err), c.message);
    }
    // Up to the range's edges the clock moves as asked.
    const auto edge = RunQuillow(Script(),
                                 "clock 2.5e11\nexpect clock == 9949-07-07T21:26:40\n"
                                 "restart 1e9\nexpect clock == 9981-03-15T23:13:20\n");
    // Status 0 also proves both dates, since an expect that did not hold would end the run with
    // status 1.
    EXPECT_EQ(edge.status, 0) << edge.err;
}

// A leading zero must not switch to octal. Read that way, 010 would be 8: the seed would be 8, and
// one second would end at frame 9 instead of 11.
TEST(ToolInputsTest, NumbersOnTheCommandLineAreDecimal) {
    const auto seed = RunQuillow(Script({"--seed", "010"}), "expect seed == 10\n");
    EXPECT_EQ(seed.status, 0) << seed.err;
    // The cold start's frame and ten more at 10 fps.
    const auto fps = RunQuillow(Script({"--fps", "010"}), "wait 1\nexpect frame == 11\n");
    EXPECT_EQ(fps.status, 0) << fps.err;
    // Prefixes for other bases are refused rather than read up to the first odd character, which
    // would turn 0x10 into 0. A whole-number option also refuses a decimal point, even where the
    // value is whole, as in 0010.0.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"--fps", "0x10"}, "--fps: \"0x10\" is not a whole number from 1 to 1000"},
        {{"--fps", "0010.0"}, "--fps: \"0010.0\" is not a whole number from 1 to 1000"},
        {{"--seed", "0x10"},
         "--seed: \"0x10\" is not a whole number from 0 to "
         "18446744073709551615"},
        {{"--seed", "0b11"},
         "--seed: \"0b11\" is not a whole number from 0 to "
         "18446744073709551615"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args[1]);
        const auto r = RunQuillow(Script(c.args), "dump\n");
        EXPECT_EQ(r.status, 2);
        // The script would dump, so empty output shows that a bad option stops the run before the
        // first command.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(FirstLine(r.err), c.message);
    }
}

TEST(ToolInputsTest, SimulateReadsItsNumbersAsDecimalToo) {
    // One minute unless the case gives its own.
    const auto simulate = [](std::vector<std::string> more) {
        std::vector<std::string> args = {"simulate"};
        // Looks at the first argument alone, so a case that sets --minutes must put it first and
        // must never be empty. Placed later, it would be passed along with the default minute.
        if (more[0] != "--minutes") {
            args.insert(args.end(), {"--minutes", "1"});
        }
        args.insert(args.end(), more.begin(), more.end());
        return RunQuillow(args);
    };
    // The frame rate shows in the table, so "010" must play as ten and not as eight.
    const auto ten = simulate({"--fps", "10"});
    ASSERT_EQ(ten.status, 0) << ten.err;
    // Guards the comparisons below: if 8 and 10 frames a second printed the same table, matching
    // output could not tell decimal from octal.
    ASSERT_NE(simulate({"--fps", "8"}).out, ten.out);
    const struct {
        std::vector<std::string> args;
        const char* sameAs;  // nullptr: only accepted
    } accepted[] = {
        {{"--fps", "010"}, "10"},
        {{"--minutes", "1.0", "--fps", "10"}, "10"},
        {{"--minutes", "1e0", "--fps", "10"}, "10"},
        {{"--seed", "010"}, nullptr},
        {{"--video-seconds", "0", "--videos", "all"}, nullptr},
        {{"--video-seconds", "600"}, nullptr},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const auto r = simulate(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Just the presence of sameAs counts, not its text: the output is compared with the
        // one-minute run at 10 frames a second. A case meant to match another rate would need its
        // own run to compare with.
        if (c.sameAs != nullptr) {
            EXPECT_EQ(r.out, ten.out);
        }
    }
    // Text can fail in three ways, each with its own wording. For --minutes, 0x10, nan and inf are
    // not numbers at all, 1e400 is well formed but too large for a double, and 0 is a number
    // outside the option's limits. The last seed is 2 to the power 64, one more than the largest
    // accepted.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"--fps", "0x10"}, "--fps: \"0x10\" is not a whole number from 1 to 1000"},
        {{"--fps", "10.5"}, "--fps: \"10.5\" is not a whole number from 1 to 1000"},
        {{"--fps", "0"}, "--fps: \"0\" is not a whole number from 1 to 1000"},
        {{"--minutes", "0x10"}, "--minutes: \"0x10\" is not a number"},
        {{"--minutes", "nan"}, "--minutes: \"nan\" is not a number"},
        {{"--minutes", "inf"}, "--minutes: \"inf\" is not a number"},
        {{"--minutes", "0"}, "--minutes: \"0\" is not a number from 0.01 to 100000"},
        {{"--minutes", "1e400"},
         "--minutes: \"1e400\" is out of range (a number is 0 or between 4.9e-324 and 1.8e308 "
         "in size)"},
        {{"--video-seconds", "nan"}, "--video-seconds: \"nan\" is not a number"},
        {{"--video-seconds", "-1"}, "--video-seconds: \"-1\" is not a number from 0 to 600"},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "0x10"},
         "--seed: \"0x10\" is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"},
         "--seed: \"18446744073709551616\" is not a whole number from 0 to "
         "18446744073709551615"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const auto r = simulate(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(FirstLine(r.err), c.message);
    }
}

// Values too small are refused like those too large. 1e-400 would otherwise round to 0 and pass as
// a number the user never typed.
TEST(ToolInputsTest, ANumberBeyondADoublesRangeIsCalledOutOfRange) {
    const std::string outOfRange =
        " is out of range (a number is 0 or between 4.9e-324 and 1.8e308 in size)";
    const auto tiny = RunQuillow({"format", "1e-400"});
    EXPECT_EQ(tiny.status, 2);
    EXPECT_EQ(tiny.err, "quillow format: error: \"1e-400\"" + outOfRange + "\n");
    const auto huge = RunQuillow({"format", "-"}, "5\n-1e400\n");
    EXPECT_EQ(huge.err, "<stdin>:2: error: \"-1e400\"" + outOfRange + "\n");
    const auto grant = RunQuillow(Script(), "grant 1e-400\n");
    EXPECT_EQ(grant.status, 2);
    EXPECT_EQ(FirstLine(grant.err), "<stdin>:1: error: \"1e-400\"" + outOfRange);
    // A frame count is an integer, so its limit is 64 bits and the wording differs: twenty nines
    // are nearly 1e20, while 64 bits end near 1.8e19.
    const auto frames = RunQuillow(Script(), "frames 99999999999999999999\n");
    EXPECT_EQ(FirstLine(frames.err),
              "<stdin>:1: error: \"99999999999999999999\" is out of range (beyond 64 bits)");
    // The smallest double is a number, and text that is none is still called so.
    EXPECT_EQ(RunQuillow({"format", "4.9e-324"}).status, 0);
    // The trailing x makes the whole text invalid; the valid start, 1e-4, is not accepted by
    // itself.
    EXPECT_EQ(RunQuillow({"format", "1e-4x"}).err,
              "quillow format: error: \"1e-4x\" is not a number\n");
}

// The != cases matter most here. A list never equals broken text, so a mistyped operand would make
// the expectation hold and hide the mistake; status 2 keeps it from passing.
TEST(ToolInputsTest, AListOrObjectComparedWithTextThatIsNotJsonIsAScriptError) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect events != [\n",
         "<stdin>:1: error: expect events != [: the value is a list, and \"[\" is not JSON"},
        {"expect events == [\"v1.0.0\"\n",
         "<stdin>:1: error: expect events == [\"v1.0.0\": the value is a list, and "
         "\"[\\\"v1.0.0\\\"\" is not JSON"},
        {"expect tracks != {\n",
         "<stdin>:1: error: expect tracks != {: the value is an object, and \"{\" is not JSON"},
        {"expect remoteConfig.aBTests != nope\n",
         "<stdin>:1: error: expect remoteConfig.aBTests != nope: the value is a list, and "
         "\"nope\" is not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto r = RunQuillow(Script(), c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(FirstLine(r.err), c.message);
    }
    // Well-formed JSON still compares normally under both operators, and an empty list equals [].
    const auto valid = RunQuillow(Script(), "expect sounds != [\"x\"]\nexpect haptics == []\n");
    EXPECT_EQ(valid.status, 0) << valid.err;
}

TEST(ToolInputsTest, AFolderGivenAsAFileIsRefused) {
    // The system's temporary folder already exists, so there is nothing to create or remove.
    const std::string folder = std::filesystem::temp_directory_path().string();
    const auto remote = RunQuillow(Script({"--remote", folder}), "dump\n");
    EXPECT_EQ(remote.status, 2);
    EXPECT_EQ(remote.out, "");
    EXPECT_EQ(remote.err, "quillow script: error: --remote: cannot read " + folder +
                              ": it is a folder, not a regular file\n");
    const auto script = RunQuillow({"script", folder});
    EXPECT_EQ(script.status, 2);
    EXPECT_EQ(script.err, "quillow script: error: cannot read script " + folder +
                              ": it is a folder, not a regular file\n");
    // The same refusal reached from inside a script carries the line number in place of the
    // command's name.
    const auto command = RunQuillow(Script(), "remote " + folder + "\n");
    EXPECT_EQ(command.status, 2);
    EXPECT_EQ(FirstLine(command.err), "<stdin>:1: error: remote: cannot read " + folder +
                                          ": it is a folder, not a regular file");
}

TEST(ToolInputsTest, MessagesShowValuesEscapedAndCut) {
    // A name with a NUL byte and a terminal escape that would clear the screen.
    const auto tap = RunQuillow(Script(), std::string("tap A\0B\x1b[2J\n", 12));
    // The script is built with its length, 12 bytes, because a plain C string would end at the NUL
    // and leave just "tap A". The message must show both control bytes as visible text.
    EXPECT_EQ(tap.status, 2);
    EXPECT_EQ(tap.err, "<stdin>:1: error: no object named \"A\\0B\\x1B[2J\" in scene Factory0\n");

    // 10 * 1024 * 1024 is the 10485760 that the message reports. It shows the first 200 bytes,
    // then the full size, so the error stays short however long the input is.
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    const auto huge = RunQuillow(Script(), "wait " + tenMegabytes + "\n");
    EXPECT_EQ(huge.status, 2);
    EXPECT_EQ(huge.err, "<stdin>:1: error: \"" + std::string(200, 'x') +
                            "\"... (10485760 bytes in all) is not a number\n");

    // A failed expect cuts the value it found, and a path of many dots, too.
    const auto found = RunQuillow(Script(), "pref Big string " + std::string(100000, 'y') +
                                                "\nframes 1\nexpect prefs.Big == small\n");
    // Status 1, not 2: the script is valid and its expectation simply fails. The size reported is
    // 100002 because the string is shown in quotes, which add two bytes to the 100000.
    EXPECT_EQ(found.status, 1);
    EXPECT_LT(found.err.size(), 600u);
    EXPECT_NE(found.err.find("... (100002 bytes in all)"), std::string::npos) << found.err;
    const auto dots = RunQuillow(Script(), "expect coins" + std::string(80000, '.') + " == 1\n");
    // Here the path itself is at fault, so this is a script error with status 2 rather than a
    // failed comparison.
    EXPECT_EQ(dots.status, 2);
    EXPECT_LT(dots.err.size(), 600u);

    // A damaged stored value is logged as the game reads it (world 1's balance, at its start),
    // escaped and cut as well.
    const auto logged = RunQuillow(
        Script(), "pref 1Coins string \x1b[2J" + std::string(100000, 'z') + "\nworld 1\n");
    // A damaged value is reported in the log but does not fail the script.
    EXPECT_EQ(logged.status, 0) << logged.err.substr(0, 300);
    EXPECT_NE(logged.err.find("\"1Coins\" holds \"\\x1B[2Jzzz"), std::string::npos)
        << logged.err.substr(0, 300);
    // The count is of the raw stored bytes: four for the escape sequence and 100000 of z. The
    // escaped form, which is longer, and the quotes are not counted.
    EXPECT_NE(logged.err.find("... (100004 bytes in all), which is not a number"),
              std::string::npos);
    EXPECT_EQ(logged.err.find('\x1b'), std::string::npos);
    EXPECT_LT(logged.err.size(), 1000u);

    // Command-line arguments are echoed under the same rule as script text. This one is a terminal
    // sequence that would set the window title.
    const auto format = RunQuillow({"format", "\x1b]0;owned\x07"});
    EXPECT_EQ(format.err, "quillow format: error: \"\\x1B]0;owned\\x07\" is not a number\n");
    const auto option = RunQuillow({"script", "-", "--bogus\x1b[31m"});
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.err.find('\x1b'), std::string::npos) << option.err;
    EXPECT_NE(option.err.find("--bogus\\x1B[31m"), std::string::npos) << option.err;
}

// A line is held to the size a script file may have, and stopped before it is held whole.
TEST(ToolInputsTest, AStandardInputLineLongerThanAScriptFileIsAScriptError) {
    const size_t cap = 16 * 1024 * 1024;
    std::string atCap(cap, 'x');
    // The leading # turns the long line into a comment, so its length is what gets tested and no
    // command runs from it.
    atCap[0] = '#';
    std::string input = "dump\n";
    input += atCap;
    input += "\ndump\n";
    const auto fits = RunQuillow(Script(), input);
    EXPECT_EQ(fits.status, 0) << fits.err.substr(0, 300);
    // Each dump prints one line, so two newlines mean the script went on past the long line. The
    // line's own newline does not count towards the limit.
    EXPECT_EQ(std::count(fits.out.begin(), fits.out.end(), '\n'), 2);

    input = "dump\n";
    input += atCap;
    input += "x\ndump\n";
    const auto over = RunQuillow(Script(), input);
    EXPECT_EQ(over.status, 2);
    EXPECT_EQ(over.err,
              "<stdin>:2: error: the line is longer than 16777216 bytes, the most a script file "
              "may hold\n");
    // The first dump has already printed when the long line is met, because standard input is run
    // line by line; the dump after it never runs.
    EXPECT_EQ(std::count(over.out.begin(), over.out.end(), '\n'), 1);
}

TEST(ToolInputsTest, FileNamesInTheToolsMessagesAreEscaped) {
    // The process id keeps runs that happen at the same time out of each other's folders.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quillow-names-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A name that would clear the screen, of a folder, so that writing to it fails too.
    const std::string name = "a\x1b[2Jb";
    const std::string shown = "a\\x1B[2Jb";
    std::filesystem::create_directory(dir / name);
    const std::string path = (dir / name).string();
    // This path is never created. It is the text the messages should contain, with the escape byte
    // spelled out as a backslash, x1B.
    const std::string shownPath = (dir / shown).string();
    // Makes a real save first, so that the export below has something to read and is refused
    // because of its destination.
    ASSERT_EQ(
        RunQuillow({"script", "-", "--data-dir", (dir / "save").string()}, "frames 1\n").status, 0);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"import", path}, "quillow import: error: \"" + shownPath + "\" is not a file"},
        {{"export", path, "--data-dir", (dir / "save").string()},
         "quillow export: error: \"" + shownPath + "\" is not a plain file"},
        {{"simulate", "--minutes", "0.1", "--report", path},
         "quillow simulate: error: cannot write " + shownPath + ": it is a folder"},
        {{"simulate", "--compare", path, path, "--report", (dir / "r.html").string()},
         "quillow simulate: error: cannot read " + shownPath + ": it is a folder"},
        {{"simulate", "--minutes", "0.1", "--data-dir", path + "-missing"},
         "quillow simulate: error: --data-dir " + shownPath + "-missing is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const auto r = RunQuillow(c.args);
        // The commands are held to failing, not to one particular status.
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test; further text after the message is allowed.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(ToolInputsTest, ExpectPathsStillJoinPartsIntoKeysThatHoldDots) {
    // Preference keys may hold dots; the shortest key that the path continues with is taken.
    const auto r = RunQuillow(Script(),
                              "pref a.b int 1\npref x.y.z int 2\nframes 1\n"
                              "expect prefs.a.b == 1\nexpect prefs.x.y.z == 2\n"
                              "expect tracks.0PROFIT.CurrentUpdate == 0\n"
                              "expect events.0 == v1.0.0\n");
    // For prefs.x.y.z the parts x and x.y are no keys, so joining goes on to x.y.z. In events.0
    // the 0 is a position in a list, and the dots in v1.0.0 belong to the expected value.
    EXPECT_EQ(r.status, 0) << r.err;
    const auto trailing = RunQuillow(Script(), "expect prefs.a.b. == 1\n");
    // A path ending in a dot is a script error, not a comparison that fails with status 1.
    EXPECT_EQ(trailing.status, 2);
}

}  // namespace
}  // namespace quillow
