/*
 * Runs the built binary with given arguments and input text, then checks its exit status, standard
 * output and standard error. Success is 0, while a bad argument, value or environment setting
 * gives 2 and a message that names the culprit. The one thing the tests change outside the child
 * process is QUILLOW_LOG, which the log level test sets and removes around each run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using process::RunQuillow;

// The first text has one decimal and the second two where a unit is used: 1350 gives 1.3K and
// 1.35K. A negative value gets no unit, so -1500 stays whole.
TEST(CliTest, FormatPrintsBothTextsOfEachValueSeparatedByATab) {
    const auto r = RunQuillow({"format", "1350", "-1500", "2.5e6", "+0.375"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1.3K\t1.35K\n-1500\t-1500\n2.5M\t2.50M\n0.37\t0.37\n");
}

TEST(CliTest, FormatReadsStandardInputWithoutValuesOrForADash) {
    const auto fromInput = RunQuillow({"format"}, "1000\n\n 999999 \r\n1e15\n");
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    // The empty line gives no output, and the spaces and carriage return around 999999 are
    // ignored. That value keeps the K unit although it rounds up to 1000.
    EXPECT_EQ(fromInput.out, "1.0K\t1.00K\n1000K\t1000.00K\n1.0aa\t1.00aa\n");
    const auto mixed = RunQuillow({"format", "7.5", "-", "12.5"}, "13.5\n");
    // The dash is replaced in place by the input's values, giving 7.5, 13.5, 12.5 in that order.
    // Both halves above ten go to the even neighbour: 13.5 to 14 and 12.5 to 12.
    EXPECT_EQ(mixed.out, "7.5\t7.5\n14\t14\n12\t12\n");
}

TEST(CliTest, FormatNamesAValueThatIsNotANumberAndPrintsNothing) {
    const auto arg = RunQuillow({"format", "12", "1.2.3"});
    EXPECT_EQ(arg.status, 2);
    // Even the valid 12 before the bad value is not printed, so a caller never gets partial output
    // along with an error.
    EXPECT_EQ(arg.out, "");
    EXPECT_EQ(arg.err, "quillow format: error: \"1.2.3\" is not a number\n");
    // Input errors carry the line number instead of the command's name; "nan" is refused although
    // common number parsers accept it.
    const auto line = RunQuillow({"format", "-"}, "5\nnan\n");
    EXPECT_EQ(line.status, 2);
    EXPECT_EQ(line.out, "");
    EXPECT_EQ(line.err, "<stdin>:2: error: \"nan\" is not a number\n");
}

TEST(CliTest, EveryCommandHasHelpAndUsageErrorsExitWithTwo) {
    for (const std::vector<std::string>& help :
         {std::vector<std::string>{"--help"}, {"script", "--help"}, {"format", "--help"}}) {
        const auto r = RunQuillow(help);
        EXPECT_EQ(r.status, 0) << help[0];
        EXPECT_NE(r.out.find("Usage: quillow"), std::string::npos) << r.out;
    }
    const auto noFile = RunQuillow({"script"});
    EXPECT_EQ(noFile.status, 2);
    EXPECT_NE(noFile.err.find("FILE is required"), std::string::npos) << noFile.err;
    EXPECT_EQ(RunQuillow({"script", "-", "--fps", "0"}).status, 2);
    EXPECT_EQ(RunQuillow({"juggle"}).status, 2);
}

TEST(CliTest, AnOptionValueOutOfItsRangeIsRefusedBeforeAnythingRuns) {
    // Several values target silent conversion: 18446744073709551616 is 2^64, which no 64-bit
    // integer holds, and 4294967312 is 2^32 + 16, which would wrap to a valid 16 in 32 bits.
    // Others are a day that February lacks, signs, and stray spaces on either side.
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"script", "-", "--fps", "1e3"}, "--fps"},
        {{"script", "-", "--fps", "99999999999999999999"}, "--fps"},
        {{"script", "-", "--seed", "-1"}, "--seed"},
        {{"script", "-", "--seed", "18446744073709551616"}, "--seed"},
        {{"script", "-", "--seed", "+5"}, "--seed"},
        {{"script", "-", "--start", "2024-02-30T00:00:00"}, "--start"},
        {{"script", "-", "--start", "99999-01-01T00:00:00"}, "--start"},
        {{"shot", "out.png", "--size", "4294967312x16"}, "--size"},
        {{"shot", "out.png", "--size", " 16x16"}, "--size"},
        {{"shot", "out.png", "--size", "16x16 "}, "--size"},
        {{"shot", "out.png", "--size", "8193x16"}, "--size"},
        {{"shot", "out.png", "--seed", "99999999999999999999999"}, "--seed"},
    };
    for (const auto& c : cases) {
        const auto r = RunQuillow(c.args, "");
        // Each case keeps the option at index 2 and its value at index 3, which these messages
        // rely on.
        EXPECT_EQ(r.status, 2) << c.args[2] << " " << c.args[3];
        EXPECT_EQ(r.out, "") << c.args[3];
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args[3] << ": " << r.err;
    }
}

// The analytics lines are logged at debug level: a tester sees them only on asking.
TEST(CliTest, TheLogLevelComesFromTheCommandLineThenQuillowLogThenTheDefault) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* environment;  // QUILLOW_LOG, or null for unset
        int status;
        bool analytics;
    };
    const std::vector<Case> cases = {
        {"the default", {}, nullptr, 0, false},
        {"debug on the command line", {"--log-level", "debug"}, nullptr, 0, true},
        {"trace from the environment", {}, "trace", 0, true},
        {"the command line wins", {"--log-level", "off"}, "debug", 0, false},
        {"a name that is no level", {"--log-level", "loud"}, nullptr, 2, false},
        {"a bad environment", {}, "verbose", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The child inherits this process's environment, so a value left over from the calling
        // shell has to be removed for the cases that expect none.
        if (c.environment != nullptr) {
            ::setenv("QUILLOW_LOG", c.environment, 1);
        } else {
            ::unsetenv("QUILLOW_LOG");
        }
        std::vector<std::string> args = {"script", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunQuillow(args, "frames 2\nsetlvl 1\nframes 2\n");
        ::unsetenv("QUILLOW_LOG");
        EXPECT_EQ(r.status, c.status) << r.err;
        // The log goes to standard error. The script's "setlvl 1" is reported as LevelUp2, one
        // higher than its argument.
        EXPECT_EQ(r.err.find("ANALYTICS:: LevelUp2") != std::string::npos, c.analytics) << r.err;
        // A bad name is refused with the list of accepted ones, whether it came from the command
        // line or the environment.
        if (c.status == 2) {
            EXPECT_NE(r.err.find("trace, debug, info, warn, error, off"), std::string::npos)
                << r.err;
        }
    }
}

}  // namespace
}  // namespace quillow
