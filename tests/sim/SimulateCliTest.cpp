/*
 * Runs the quillow command line from outside and checks exit status, standard output, error text
 * and written files of its simulate and script commands. Most tests go through RunQuillow, which
 * takes the arguments, and for script the input text, and hands back the finished run. The pipe
 * test instead forks and executes the binary itself, because it has to read an answer while the
 * input is still open. Tests that need files work in a folder from Scratch and delete it as their
 * last step.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using process::ReadWhole;
using process::RunQuillow;

// The process id keeps test programs running at the same time apart, and `name` keeps the tests
// within one program apart. The folder is emptied first because ids are reused and an earlier run
// may have left files behind; the caller removes it when done.
std::filesystem::path Scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillow-simulate-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(SimulateCliTest, WritesTheTablesAndAReportThatCarriesItsChartingLibrary) {
    const auto dir = Scratch("files");
    const auto r =
        RunQuillow({"simulate", "--minutes", "1", "--fps", "10", "--strategy", "casual", "--csv",
                    (dir / "a.csv").string(), "--events", (dir / "a-events.csv").string(),
                    "--report", (dir / "a.html").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --csv given, the series goes to the file and nothing may reach standard output; the
    // plain run further down checks the opposite case.
    EXPECT_EQ(r.out, "");
    const std::string csv = ReadWhole(dir / "a.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "second,world,balance,income_per_s,level,profit_lvl,worker_lvl,field_lvl,purchases,"
              "earned,crops,workers,visitors,banker,bonuses,videos,offline,spent,cheapest");
    // A header and one row a second, from second 0 to 60.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 62);
    // 16 is the length of "time,kind,detail", so only the start of the header is compared.
    EXPECT_EQ(ReadWhole(dir / "a-events.csv").substr(0, 16), "time,kind,detail");
    const std::string html = ReadWhole(dir / "a.html");
    // The charting code must be inside the page, with no script or stylesheet loaded from
    // elsewhere, so the report opens without a network or files beside it.
    EXPECT_NE(html.find("var uPlot="), std::string::npos);
    EXPECT_EQ(html.find("<script src"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);

    // The same table compared with itself, and the series to standard output without files.
    const auto compare =
        RunQuillow({"simulate", "--compare", (dir / "a.csv").string(), (dir / "a.csv").string(),
                    "--report", (dir / "b.html").string()});
    EXPECT_EQ(compare.status, 0) << compare.err;
    const auto plain =
        RunQuillow({"simulate", "--minutes", "1", "--fps", "10", "--strategy", "casual"});
    EXPECT_EQ(plain.status, 0);
    // Neither run names a seed, so this also requires that the same options give the same bytes
    // each time.
    EXPECT_EQ(plain.out, csv);
    std::filesystem::remove_all(dir);
}

TEST(SimulateCliTest, UsageErrorsAndUnreadableTablesExitWithTwo) {
    const auto dir = Scratch("errors");
    std::ofstream(dir / "bad.csv") << "time,coins\n";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is a fragment to be found in the error text. The counts split at the first x:
    // "0x6x5m" is "0" sessions of "6x5" minutes, and "6x0x5m" has "0x5" minutes, which must not
    // pass as hexadecimal. "2x721m" asks for 1442 minutes, two more than a day has. The --compare
    // case without --report names tables that were never created, so the missing option must be
    // noticed before either is opened.
    const std::vector<Case> cases = {
        {{"simulate", "--strategy", "lazy"}, "--strategy"},
        {{"simulate", "--videos", "some"}, "--videos"},
        {{"simulate", "--minutes", "0"}, "--minutes"},
        {{"simulate", "--compare", (dir / "a.csv").string(), (dir / "b.csv").string()},
         "--compare needs --report"},
        {{"simulate", "--compare", (dir / "none.csv").string(), (dir / "none.csv").string(),
          "--report", (dir / "r.html").string()},
         "cannot read " + (dir / "none.csv").string()},
        {{"simulate", "--compare", (dir / "bad.csv").string(), (dir / "bad.csv").string(),
          "--report", (dir / "r.html").string()},
         (dir / "bad.csv").string() + ":1: not a simulation table"},
        {{"simulate", "--data-dir", (dir / "none").string(), "--minutes", "1"}, "is not a folder"},
        {{"simulate", "--sessions", "6x5"}, "\"6x5\" is not of the form KxMm"},
        {{"simulate", "--sessions", "x5m"}, "\"x5m\" is not of the form KxMm"},
        {{"simulate", "--sessions", "6*5m"}, "is not of the form KxMm"},
        {{"simulate", "--sessions", "0x5m"}, "\"0\" sessions a day: not a whole number from 1"},
        {{"simulate", "--sessions", "-6x5m"}, "\"-6\" sessions a day"},
        {{"simulate", "--sessions", "0x6x5m"}, "\"0\" sessions a day"},
        {{"simulate", "--sessions", "6x0x5m"}, "\"0x5\" is not a number"},
        {{"simulate", "--sessions", "6xnanm"}, "\"nan\" is not a number"},
        {{"simulate", "--sessions", "6x0m"}, "\"0\" minutes a session: at least a second"},
        {{"simulate", "--sessions", "2x721m"}, "2 of them must fit in a day"},
        {{"simulate", "--sessions", "6x5m", "--days", "0"}, "\"0\" is not a whole number from 1"},
        {{"simulate", "--sessions", "6x5m", "--days", "2.5"}, "\"2.5\" is not a whole number"},
        {{"simulate", "--sessions", "6x5m", "--days", "0x10"}, "\"0x10\" is not a whole number"},
        {{"simulate", "--days", "3"}, "--days requires --sessions"},
        {{"simulate", "--sessions", "6x5m", "--minutes", "10"}, "excludes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto r = RunQuillow(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The failed comparisons named this file as their report, and none of them may leave one
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "r.html"));
    std::filesystem::remove_all(dir);
}

// A program at the other end of a pipe: it reads each dump before it sends the next line, so a
// script tool that waited for the end of its input would never answer.
TEST(SimulateCliTest, ScriptFromStandardInputAnswersEachLineAsItArrives) {
    int toGame[2];
    int fromGame[2];
    ASSERT_EQ(pipe(toGame), 0);
    ASSERT_EQ(pipe(fromGame), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(toGame[0], STDIN_FILENO);
        dup2(fromGame[1], STDOUT_FILENO);
        // The child must drop its copy of the writing end, or its own input would never end after
        // the parent closes the other copy.
        close(toGame[1]);
        close(fromGame[0]);
        execl(QUILLOW_BINARY, QUILLOW_BINARY, "script", "-", "--seed", "3", nullptr);
        // Reached only if execl failed. _exit leaves without running the test program's exit
        // handlers or flushing its copied buffers, and 127 fails the status check at the end.
        _exit(127);
    }
    close(toGame[0]);
    // With this copy closed, read returns 0 once the child is gone, instead of the wait running to
    // its time limit.
    close(fromGame[1]);
    std::string pending;
    // Returns one line without its newline. A read may bring part of a line or several, so bytes
    // past the newline stay in `pending` for the next call: "a\nb" gives "a" and keeps "b".
    // Timeout, error and end of output all return false.
    const auto readLine = [&](std::string& line) {
        while (pending.find('\n') == std::string::npos) {
            pollfd p{fromGame[0], POLLIN, 0};
            // A guard against a hang, not a measure of speed.
            if (poll(&p, 1, 60000) <= 0) {
                return false;
            }
            char buffer[65536];
            const ssize_t n = read(fromGame[0], buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
        line = pending.substr(0, pending.find('\n'));
        pending.erase(0, line.size() + 1);
        return true;
    };
    const auto send = [&](const std::string& text) {
        return write(toGame[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    std::string first;
    std::string second;
    ASSERT_TRUE(send("wait 12\ndump\n"));
    const bool gotFirst = readLine(first);
    // The strategies play through the pipe too.
    ASSERT_TRUE(send("play greedy 60\nexpect tracks.0PROFIT.CurrentUpdate >= 1\ndump\n"));
    const bool gotSecond = readLine(second);
    // Ends the script's input so that the child can finish by itself. Both dumps have been waited
    // for by now, which is what proves they came while the input was open.
    close(toGame[1]);
    int status = 0;
    if (!gotFirst || !gotSecond) {
        // A child that did not answer may be hung, and waitpid would then block forever.
        kill(child, SIGKILL);
    }
    waitpid(child, &status, 0);
    close(fromGame[0]);
    // Checked only now, since a failed ASSERT returns at once and would skip waiting for the
    // child.
    ASSERT_TRUE(gotFirst) << "no dump came back before the input ended";
    ASSERT_TRUE(gotSecond);
    // At 60 frames a second, 12 s is 720 frames, and the count stands one higher at 721. The 60 s
    // of play add 3600, which gives 4321 in the second dump.
    EXPECT_NE(first.find("\"frame\":721"), std::string::npos) << first.substr(0, 80);
    EXPECT_NE(second.find("\"frame\":4321"), std::string::npos) << second.substr(0, 80);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SimulateCliTest, PlayNamesAKnownStrategyAndHowItTreatsVideos) {
    struct Case {
        std::string line;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"play lazy 10",
         "<stdin>:1: error: unknown strategy \"lazy\" (idle, casual, greedy or sweeper)"},
        {"play greedy", "<stdin>:1: error: play takes 2 or 3 values: play STRATEGY S [none|all]"},
        {"play greedy 10 some", "<stdin>:1: error: \"some\" is not none or all"},
        {"play greedy soon", "<stdin>:1: error: \"soon\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto r = RunQuillow({"script", "-"}, c.line + "\n");
        EXPECT_EQ(r.status, 2);
        // The whole error text is compared, so a second message or a usage text after the first
        // would fail.
        EXPECT_EQ(r.err, c.message + "\n");
    }
    const auto watched =
        RunQuillow({"script", "-", "--seed", "2"},
                   "play greedy 240 all\nexpect events contains LevelUpVideoWatched\n");
    EXPECT_EQ(watched.status, 0) << watched.err;
}

}  // namespace
}  // namespace quillow
