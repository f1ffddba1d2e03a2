#include <gtest/gtest.h>
#include <algorithm>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "app/GameBinding.h"
#include "app/GameSession.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "helpers/BuildKind.h"
#include "sim/CoinLedger.h"
#include "sim/PlayerHands.h"
#include "sim/PlayerView.h"
#include "sim/SimCsv.h"
#include "sim/SimReport.h"
#include "sim/Simulator.h"
#include "sim/Strategy.h"

namespace quillow {
namespace {

GameBinding Game() {
    return QuillowGame(QUILLOW_SOURCE_DATA_DIR);
}

SimOptions Short(const std::string& strategy, bool videos, double minutes, int fps) {
    SimOptions o;
    o.strategy = strategy;
    o.play.videos = videos;
    o.minutes = minutes;
    o.fps = fps;
    return o;
}

std::string Series(const SimResult& r) {
    std::ostringstream out;
    WriteSeries(out, r);
    return out.str();
}

std::string Events(const SimResult& r) {
    std::ostringstream out;
    WriteEvents(out, r);
    return out.str();
}

// Plays like the greedy player but also hands itself coins, as no player can.
class CheatingStrategy : public Strategy {
  public:
    double TurnSeconds() const override { return 1.0; }
    void Play(const PlayerView& view, PlayerHands& hands) override {
        hands.Wait(0.5);
        if (view.time() > 20.0) {
            Income::In->ChangeCoins(1000.0);
        }
    }
};

// Every strategy, with and without videos, is run with the whole state dumped after each frame
// and compared before each gesture and after each turn: a change that did not come from a frame
// fails the run.
TEST(SimulatorTest, StrategiesChangeTheGameOnlyThroughInput) {
    const GameBinding game = Game();
    for (const std::string& name : StrategyNames()) {
        for (const bool videos : {false, true}) {
            // The sanitizer build takes the runs that reach the most controls.
            if (kSanitizedBuild && !videos && name != "idle") {
                continue;
            }
            SCOPED_TRACE(name + (videos ? " with videos" : ""));
            // The first harvest is ripe after two minutes.
            SimOptions o = Short(name, videos, kSanitizedBuild ? 3.0 : 5.0, 4);
            o.checkHands = true;
            const SimResult r = Simulate(game, o);
            ASSERT_FALSE(r.rows.empty());
            if (name != "idle") {
                EXPECT_GT(r.rows.back().purchases, 0);
                EXPECT_GT(r.rows.back().sources[0], 0.0) << "the crops were never picked by hand";
            }
        }
    }
}

TEST(SimulatorTest, AStrategyThatWritesTheStateItselfFailsTheCheckedRun) {
    CheatingStrategy cheat;
    SimOptions o = Short("cheat", false, 1.0, 4);
    o.checkHands = true;
    EXPECT_THROW(Simulate(Game(), o, cheat), std::logic_error);
    // Unchecked, the same run goes through, and the ledger shows what nobody paid for.
    o.checkHands = false;
    EXPECT_GT(Simulate(Game(), o, cheat).untagged, 0.0);
}

TEST(SimulatorTest, OneSeedPlaysTheSameRunByteForByte) {
    const GameBinding game = Game();
    const SimOptions o = Short("greedy", true, kSanitizedBuild ? 2.0 : 8.0, 10);
    const SimResult a = Simulate(game, o);
    const SimResult b = Simulate(game, o);
    EXPECT_EQ(Series(a), Series(b));
    EXPECT_EQ(Events(a), Events(b));
    EXPECT_EQ(a.rows.size(), static_cast<size_t>(o.minutes * 60) + 1);
}

// What the sources paid, less what the purchases took, is the balance, second by second.
TEST(SimulatorTest, TheCoinSourcesAddUpToTheBalance) {
    const GameBinding game = Game();
    for (const bool videos : {false, true}) {
        SCOPED_TRACE(videos ? "with videos" : "without videos");
        // Long enough for the first level-up bonus.
        const SimResult r = Simulate(game, Short("greedy", videos, 6.0, 10));
        EXPECT_EQ(r.untagged, 0.0);
        int checked = 0;
        for (const SimRow& row : r.rows) {
            if (row.world != 0) {
                break;
            }
            double sum = 0.0;
            for (double s : row.sources) {
                EXPECT_GE(s, 0.0);
                sum += s;
            }
            EXPECT_DOUBLE_EQ(sum, row.earned);
            EXPECT_NEAR(row.balance, row.earned - row.spent, 1e-9 * std::max(1.0, row.earned));
            ++checked;
        }
        EXPECT_GT(checked, 60);
        const SimRow& last = r.rows.back();
        EXPECT_GT(last.sources[0], 0.0);  // crops
        EXPECT_GT(last.sources[1], 0.0);  // workers
        // The level-up bonuses, free or after a video.
        EXPECT_GT(last.sources[videos ? 5 : 4], 0.0);
        if (!videos) {
            EXPECT_EQ(last.sources[5], 0.0);
        }
    }
}

// A save in `dir` played for 70 s from `start` and left at `level`: its workers have picked
// crops, so the farm has an offline rate (from level 2 on it shows what it earned away as the game
// opens).
void PlaySave(const GameBinding& game, const std::filesystem::path& dir, LocalTime start,
              int level) {
    GameSession::Options s;
    s.dataDir = dir;
    s.start = start;
    s.frameSeconds = 0.1f;
    GameSession session(game, s);
    session.host().RunSeconds(70.0);
    ASSERT_GT(GameManager::In->offlineEarningsOneSecond, 0.0);
    game.setLevel(session.engine(), level);
    session.host().RunSeconds(1.0);
}

// A save left two hours ago: the run starts from a copy of it, the offline earnings are claimed
// and counted as their own source, and the save itself is not touched.
TEST(SimulatorTest, ARunFromASaveFolderClaimsTheOfflineEarningsAndLeavesTheSaveAlone) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("quillow-sim-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    const GameBinding game = Game();
    SimOptions o = Short("casual", false, 1.0, 10);
    ASSERT_NO_FATAL_FAILURE(PlaySave(game, dir, o.start, 1));
    const auto saved = std::filesystem::last_write_time(dir / "prefs.db");
    o.dataDir = dir;
    o.start = o.start.AddSeconds(7200.0);
    const SimResult r = Simulate(game, o);
    EXPECT_GT(r.rows.back().sources[6], 0.0);
    EXPECT_EQ(r.untagged, 0.0);
    EXPECT_EQ(std::filesystem::last_write_time(dir / "prefs.db"), saved);
    std::filesystem::remove_all(dir);
}

// Three sessions of a minute on a save where Winter is open: each one is a new process that
// opens in Spring, so the player is offered the offline earnings and takes them after the video,
// tops up the offline boost, then goes to Winter; all of it through input.
TEST(SimulatorTest, SessionsCloseTheGameInBetweenAndPlayTheNewestOpenWorld) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillow-sim-sessions-" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    const GameBinding game = Game();
    SimOptions o = Short("casual", true, 1.0, 5);
    ASSERT_NO_FATAL_FAILURE(PlaySave(game, dir, o.start, 10));
    o.dataDir = dir;
    o.start = o.start.AddSeconds(600.0);
    o.sessions = {3, 1.0, 1};
    o.play.videoSeconds = 5.0;
    o.checkHands = true;
    const SimResult r = Simulate(game, o);
    ASSERT_EQ(r.rows.size(), 181u);
    EXPECT_EQ(r.untagged, 0.0);
    std::vector<double> starts, offers, taken, boosts, winter;
    for (const SimEvent& e : r.events) {
        if (e.kind == "session") {
            starts.push_back(e.time);
        } else if (e.kind == "panel" && e.detail == "PanelOfflineEarnings") {
            offers.push_back(e.time);
        } else if (e.kind == "panel" && e.detail == "PanelReward") {
            taken.push_back(e.time);
        } else if (e.kind == "panel" && e.detail == "PanelTimeBoostOffline") {
            boosts.push_back(e.time);
        } else if (e.kind == "world_enter" && e.detail == "1") {
            winter.push_back(e.time);
        }
    }
    EXPECT_EQ(starts, (std::vector<double>{0.0, 60.0, 120.0}));
    // Offered as each process opens, the first one included (the save was left ten minutes ago).
    ASSERT_EQ(offers.size(), 3u);
    // The reward panel also opens for level-ups and gift boxes: each offer's is the first after it.
    ASSERT_GE(taken.size(), 3u);
    ASSERT_EQ(boosts.size(), 3u);
    ASSERT_EQ(winter.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(offers[i] - starts[i], 1.0);
        // Taken after the video: the coins fly to the balance.
        const auto reward = std::upper_bound(taken.begin(), taken.end(), offers[i]);
        ASSERT_NE(reward, taken.end());
        EXPECT_LT(*reward - offers[i], 8.0);
        EXPECT_GT(boosts[i], *reward);
        EXPECT_GT(winter[i], boosts[i]);
        EXPECT_LT(winter[i] - starts[i], 20.0);
        // And the session ends in Winter.
        EXPECT_EQ(r.rows[static_cast<size_t>(starts[i]) + 59].world, 1);
    }
    // What the farm earned away the first time, paid five times over for the video (later
    // sessions start from Winter's fresh farm, which earns nothing away yet).
    EXPECT_GT(r.rows[10].sources[5], 0.0);
    EXPECT_EQ(r.rows[0].sources[5], 0.0);
    // The report names the sessions and the play in them, and Winter's day.
    std::ostringstream page;
    WriteReport(page, {r});
    EXPECT_NE(page.str().find("<h1>Quillow balance report: casual, all videos, 3 sessions of 1 min "
                              "a day for 1 day, from "),
              std::string::npos);
    EXPECT_NE(page.str().find("<h2>The whole run: 3 min of play</h2>"), std::string::npos);
    EXPECT_NE(page.str().find("<td>day 1 (0:00 of play)</td>"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(SimulatorTest, TablesReadBackAsWrittenAndBadOnesAreNamedByLine) {
    const SimResult r = Simulate(Game(), Short("casual", false, 1.0, 5));
    std::istringstream in(Series(r));
    const SimResult back = ReadSeries(in, "a.csv");
    EXPECT_EQ(Series(back), Series(r));

    const std::string header = SeriesHeader() + "\n";
    const std::string row = "0,0,0,0,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0\n";
    struct Case {
        std::string text;
        std::string message;
    };
    std::vector<Case> cases = {
        {"", "a.csv: empty; a simulation table starts with its header"},
        {"time,coins\n1,2\n", "a.csv:1: not a simulation table"},
        {header, "a.csv: the table has no rows"},
        {header + "0,0,0\n", "a.csv:2: 3 fields where the header has 19"},
        {header + row + "1,0,x,0,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0\n",
         "a.csv:3: \"x\" is not a number"},
        {header + row + "1,0,0,0,1.5,1,1,1,0,0,0,0,0,0,0,0,0,0,0\n",
         "a.csv:3: \"1.5\" is not a whole number from 0 to 10^9"},
        {header + row + "1,0,0,0,1e300,1,1,1,0,0,0,0,0,0,0,0,0,0,0\n",
         "a.csv:3: \"1e300\" is not a whole number from 0 to 10^9"},
        {header + row + row, "a.csv:3: the seconds must rise from line to line"},
    };
    // A table written before the cheapest price was recorded still reads, the price unknown.
    const std::string before = SeriesHeader().substr(0, SeriesHeader().rfind(','));
    std::istringstream old(before + "\n0,0,0,0,1,1,1,1,0,0,0,0,0,0,0,0,0,0\n");
    EXPECT_EQ(ReadSeries(old, "old.csv").rows.at(0).cheapest, -1.0);
    cases.push_back({before + "\n" + row, "a.csv:2: 19 fields where the header has 18"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream bad(c.text);
        try {
            ReadSeries(bad, "a.csv");
            ADD_FAILURE() << "read without an error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

TEST(SimulatorTest, BadOptionsAreRefused) {
    EXPECT_THROW(Simulate(Game(), Short("lazy", false, 1.0, 10)), std::invalid_argument);
    EXPECT_THROW(Simulate(Game(), Short("greedy", false, 0.0, 10)), std::invalid_argument);
    EXPECT_THROW(Simulate(Game(), Short("greedy", false, 1.0, 0)), std::invalid_argument);
    SimOptions o = Short("greedy", false, 1.0, 10);
    o.dataDir = "/no/such/save/folder";
    EXPECT_THROW(Simulate(Game(), o), std::invalid_argument);
    const std::vector<SimSessions> badSessions = {
        {-1, 5.0, 1}, {6, 0.0, 1}, {2, 721.0, 1}, {6, 5.0, 0}, {1440, 1.0, 3650}};
    for (const SimSessions& s : badSessions) {
        SimOptions bad = Short("greedy", false, 1.0, 10);
        bad.sessions = s;
        EXPECT_THROW(Simulate(Game(), bad), std::invalid_argument) << s.perDay << "x" << s.minutes;
    }
}

}  // namespace
}  // namespace quillow
