/*
 * Runs the saved game through a loaded scene: a test seeds or reads the host's key-value store,
 * starts a world with Load or Restart, then compares the live objects with the stored text. Keys
 * that begin with a world's index belong to that world, so "0Coins" and "1Coins" are separate
 * balances, while QuitTime, Version and the like are shared. Most saves here are set off by
 * Income::ChangeCoins, others by pausing, quitting or a fresh start. Seeded values must be in the
 * store before the scene loads, because loading is when they are read.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <limits>

#include "core/Income.h"
#include "core/SystemWorlds.h"
#include "farm/SetupWorld.h"
#include "helpers/WorldFixture.h"
#include "persistence/SaveManager.h"

namespace quillow {
namespace {

class SaveManagerTest : public WorldFixture {
  protected:
    // Leaves world 0 as an earlier session would have, so call it before Load or Restart.
    // Experience, quit time and offline rate stay unset unless a test adds them.
    void Store(const std::string& coins, const std::string& levels, int lvl = 1) {
        host.prefs().SetString("0Coins", coins);
        host.prefs().SetString("0SaveUpdates", levels);
        host.prefs().SetInt("0Lvl", lvl);
    }
    // The order is that of the pairs in the stored levels text: PROFIT, WORKER, FIELD.
    std::vector<int> Levels() {
        return {Track("PROFIT").CurrentUpdate, Track("WORKER").CurrentUpdate,
                Track("FIELD").CurrentUpdate};
    }
};

// Collects what the game logs while it lives.
class LogCapture {
  public:
    // The buffer holds the last 64 messages and drops older ones. The old default logger is taken
    // in the initialiser list, before the body replaces it.
    LogCapture()
        : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)),
          previous_(spdlog::default_logger()) {
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink_));
    }
    // Puts the earlier logger back, so that later tests do not log into this sink.
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    // Counts lines, not occurrences: a line holding the part twice adds one. It searches inside
    // the line because the sink returns it formatted, with more than the bare message.
    int Count(const std::string& part) const {
        int n = 0;
        for (const std::string& line : sink_->last_formatted()) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

TEST_F(SaveManagerTest, AFreshInstallStartsFromTheSceneAndWritesEveryKeyAtOnce) {
    Load(0);
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(Lvl::In->CurrentLvl, 1);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0}));
    for (const char* key : {"0Coins", "0SaveUpdates", "0Lvl", "0Exp", "QuitTime",
                            "OfflineEarningsOneSecond", "TimeBoostOffline", "Version"}) {
        EXPECT_TRUE(host.prefs().HasKey(key)) << key;
    }
    EXPECT_EQ(host.prefs().GetString("0Coins"), "0");
    EXPECT_EQ(host.prefs().GetString("0SaveUpdates"), "0PROFIT=0,0WORKER=0,0FIELD=0,");
    EXPECT_EQ(host.prefs().GetFloat("Version"), 1.0f);
    EXPECT_EQ(CountSound("OpenPanel"), 1);
    // The quit time is the packed local date of now.
    const std::string quit = host.prefs().GetString("QuitTime");
    int64_t packed = 0;
    std::from_chars(quit.data(), quit.data() + quit.size(), packed);
    // A packed local date is negative as a signed number. A failed parse leaves packed at 0, so
    // this check catches that as well.
    EXPECT_LT(packed, 0);
    const auto back = LocalTime::FromPacked(packed, host.clock().Now().offsetSeconds);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->ticks, host.clock().Now().ticks);
}

TEST_F(SaveManagerTest, EveryCoinChangeSavesAndTheNextStartRestoresIt) {
    Load(0);
    host.Frame();
    Income::In->ChangeCoins(1500.0);
    // The store keeps the full number, while the label shortens it to 1.50K.
    EXPECT_EQ(host.prefs().GetString("0Coins"), "1500");
    EXPECT_EQ(TextOf("TextCoins"), "1.50K");
    host.Tap(Control("WORKER"));
    PlantAt(4).CurrentStageGrowth = 3;
    host.Tap(Cell(4));
    // A ripe basic crop pays (-0.85 + 3) x 2 = 4.3, and as much experience, stored with it.
    EXPECT_EQ(host.prefs().GetString("0Exp"), "4.3");
    // The balance is now 1500 less the worker's price plus 4.3. It is read back rather than worked
    // out, so the test does not depend on the price.
    const double coins = game().coins;
    const double exp = Lvl::In->CurrentExp;
    EXPECT_EQ(host.prefs().GetString("0SaveUpdates"), "0PROFIT=0,0WORKER=1,0FIELD=0,");
    // This rate equals the -0.85 + 3 of the crop's pay before it is doubled.
    EXPECT_EQ(host.prefs().GetString("OfflineEarningsOneSecond"), "2.15");

    Restart(0);
    EXPECT_EQ(game().coins, coins);
    EXPECT_EQ(Lvl::In->CurrentExp, exp);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(game().offlineEarningsOneSecond, 2.15);
    EXPECT_EQ(GameManager::In->SetupWorld->Workers.size(), 2u);
    EXPECT_EQ(TextOf("0WORKER/currentLvl"), "LVL 1");
    // The label shows the stored level plus one, here 1 + 1, but only once a frame has run after
    // loading.
    host.Frame();
    EXPECT_EQ(TextOf("0WORKER/currentLvl"), "LVL 2");
    EXPECT_EQ(PlantAt(4).CurrentStageGrowth, 0) << "crops are not saved";
    EXPECT_EQ(CountSound("OpenPanel"), 1) << "only the first start was fresh";
}

TEST_F(SaveManagerTest, PausingSaves) {
    Load(0);
    host.Frame();
    // Set directly, not through ChangeCoins, so nothing is stored until the pause.
    game().coins = 77.0;
    // Moves the clock away from the time the first save wrote; otherwise a stale QuitTime would
    // pass the check below.
    host.clock().Advance(60.0);
    host.engine().ApplicationPause(true);
    EXPECT_EQ(host.prefs().GetString("0Coins"), "77");
    EXPECT_EQ(host.prefs().GetString("QuitTime"), std::to_string(host.clock().Now().ToPacked()));
}

// A mend: the level is saved with the game, and a level gained with no balance change since
// would otherwise be lost by closing the window.
TEST_F(SaveManagerTest, QuittingSavesAsPausingDoes) {
    Load(0);
    host.Frame();
    Lvl::In->SetLvl(2);
    const int level = Lvl::In->CurrentLvl;
    ASSERT_GT(level, 1);
    // Written straight to the field, with no purchase and so no save: only the quit can store it.
    Track("PROFIT").CurrentUpdate = 1;
    host.engine().ApplicationQuit();
    Restart(0);
    EXPECT_EQ(Lvl::In->CurrentLvl, level);
    EXPECT_EQ(Levels(), (std::vector<int>{1, 0, 0}));
}

TEST_F(SaveManagerTest, EveryStoredAmountReadsBackAsTheDoubleWritten) {
    const double largest = std::numeric_limits<double>::max();
    // The text is the shortest that reads back as the same double: 0.1 + 0.2 needs 17 digits, a
    // third needs 16. 1e15 is written with an exponent, while 999999999999999.9 just below it is
    // not.
    const struct {
        double value;
        const char* stored;
    } cases[] = {
        {largest, "1.7976931348623157E+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345678.0, "1.2345678901234568E+17"},
        {999999999999999.9, "999999999999999.9"},
        {1e15, "1E+15"},
        {0.0001, "0.0001"},
        {1500.0, "1500"},
        {0.0, "0"},
    };
    for (const auto& c : cases) {
        // Clears the previous case, so that each one begins as a fresh install.
        host.prefs().DeleteAll();
        Restart(0);
        host.Frame();
        game().coins = c.value;
        game().offlineEarningsOneSecond = c.value;
        // Experience takes only the values below 1. For 1500 it holds 0.5, and the large value is
        // checked through the balance and the offline rate.
        Lvl::In->CurrentExp = c.value < 1.0 ? c.value : 0.5;
        // Adding nothing still saves, and leaves the value under test as it is.
        Income::In->ChangeCoins(0.0);
        EXPECT_EQ(host.prefs().GetString("0Coins"), c.stored);
        Restart(0);
        EXPECT_EQ(game().coins, c.value) << c.stored;
        EXPECT_EQ(game().offlineEarningsOneSecond, c.value) << c.stored;
        EXPECT_EQ(Lvl::In->CurrentExp, c.value < 1.0 ? c.value : 0.5) << c.stored;
    }
}

TEST_F(SaveManagerTest, TheFifteenDigitTextEarlierSavesWroteForTheLargestAmountStillReadsAsIt) {
    // Rounded to fifteen digits, the largest double comes out slightly above itself, so a plain
    // parse of this text would overflow. It has to read as the maximum, while one more in the last
    // digit reads as zero.
    Store("1.79769313486232E+308", "0PROFIT=0,0WORKER=0,0FIELD=0,", 2);
    Load(0);
    EXPECT_EQ(game().coins, std::numeric_limits<double>::max());
    // Beyond that it is damage, as before.
    Store("1.79769313486233E+308", "0PROFIT=0,0WORKER=0,0FIELD=0,", 2);
    Restart(0);
    EXPECT_EQ(game().coins, 0.0);
}

TEST_F(SaveManagerTest, ALevelsTextMissingItsLastPairRestoresTheTracksItNames) {
    Store("10", "0PROFIT=3,0WORKER=1,");
    Load(0);
    EXPECT_EQ(Levels(), (std::vector<int>{3, 1, 0}));
    EXPECT_EQ(GameManager::In->SetupWorld->Workers.size(), 2u);
}

TEST_F(SaveManagerTest, ALevelThatIsNotAWholeNumberRestoresThatTrackAsZero) {
    Store("10", "0PROFIT=abc,0WORKER=2,0FIELD=1,");
    Load(0);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 2, 1}));
    // FIELD=1 upgrades a single crop: the one at 3 grows Plants[1] and the one at 4 is still on
    // Plants[0]. The pair after the bad one therefore reaches the farm too.
    EXPECT_EQ(PlantAt(3).CurrentPlantData, &GameData::In->Plants[1]);
    EXPECT_EQ(PlantAt(4).CurrentPlantData, &GameData::In->Plants[0]);
}

TEST_F(SaveManagerTest, AStoredBalanceOfZeroTakesTheFullLoadPath) {
    Store("0", "0PROFIT=2,0WORKER=0,0FIELD=0,", 4);
    Load(0);
    EXPECT_EQ(Lvl::In->CurrentLvl, 4);
    EXPECT_EQ(Levels(), (std::vector<int>{2, 0, 0}));
    // A fresh start plays this sound once, so silence shows that "0" was taken as a save and not
    // as a missing one.
    EXPECT_EQ(CountSound("OpenPanel"), 0);
}

TEST_F(SaveManagerTest, AKeyOfNoTrackOfThisWorldIsSkippedAndLoggedOnce) {
    Store("10", "0PROFIT=2,1PROFIT=7,9BOGUS=5,0FIELD=1,");
    // Has to exist before Load, which is when the unknown keys are reported.
    LogCapture log;
    Load(0);
    EXPECT_EQ(Levels(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(log.Count("no track"), 1);
    // Both skipped keys share one log line, in the order they are stored.
    EXPECT_EQ(log.Count("1PROFIT, 9BOGUS"), 1);
}

TEST_F(SaveManagerTest, DamagedStoredValuesReadAsZeroOrAreKeptWithinTheTrack) {
    Store("lots", "0PROFIT=999,0WORKER=-3,0FIELD=2,");
    host.prefs().SetString("0Exp", "1e999");
    LogCapture log;
    Load(0);
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(Lvl::In->CurrentExp, 0.0);
    // 999 is held to the track's top of 99, -3 is raised to 0, and 2 is within range and stays.
    EXPECT_EQ(Levels(), (std::vector<int>{99, 0, 2}));
    host.Frame();
    EXPECT_EQ(TextOf("0PROFIT/cost"), "MAX");
    EXPECT_GE(log.Count("saved game"), 3);
}

TEST_F(SaveManagerTest, EachWorldKeepsItsOwnBalance) {
    Load(0);
    Income::In->ChangeCoins(100.0);
    GameManager::currentIndexWorld = 1;
    Load(1);
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(Lvl::In->CurrentLvl, 1);
    Income::In->ChangeCoins(7.0);
    EXPECT_EQ(host.prefs().GetString("1Coins"), "7");
    EXPECT_EQ(host.prefs().GetString("1SaveUpdates"), "1PROFIT=0,1WORKER=0,1FIELD=0,");
    EXPECT_EQ(host.prefs().GetString("0Coins"), "100");
    Load(0);
    EXPECT_EQ(game().coins, 100.0);
}

TEST_F(SaveManagerTest, DeleteSaveErasesEverythingAndStartsWorldZeroFresh) {
    // Starts in world 2 so that the return to world 0 can be seen.
    Load(2);
    Income::In->ChangeCoins(50.0);
    host.prefs().SetInt("RatePressed", 1);
    SaveManager::In->DeleteSave();
    EXPECT_EQ(host.engine().activeSceneName(), "Factory0");
    EXPECT_EQ(GameManager::currentIndexWorld, 0);
    EXPECT_FALSE(host.prefs().HasKey("2Coins"));
    EXPECT_FALSE(host.prefs().HasKey("RatePressed"));
    EXPECT_EQ(game().coins, 0.0);
}

TEST_F(SaveManagerTest, OfflineEarningsArePreparedFromTheTimeAwayAboveLevelOne) {
    Store("10", "0PROFIT=0,0WORKER=0,0FIELD=0,", 2);
    host.prefs().SetString("OfflineEarningsOneSecond", "30");
    // Stored before the clock moves, which makes the time away exactly 100 seconds.
    host.prefs().SetString("QuitTime", std::to_string(host.clock().Now().ToPacked()));
    host.clock().Advance(100.0);
    Load(0);
    EXPECT_EQ(TextOf("TextOfflineTime"), "0d : 0h : 1m : 40s");
    // 30 a second for 100 seconds is 3000. The free button offers a fifth of it, 600, and the
    // other one all of it, 3.0K.
    EXPECT_EQ(TextOf("PanelOfflineEarnings/Window/buttonFreeCollect/FreeButton"), "600");
    EXPECT_EQ(TextOf("PanelOfflineEarnings/Window/buttonAdsCollect/AdsButton"), "3.0K");
}

// Asks for the next scene and then changes coins in the same frame, as a worker picking a crop
// right after the player's tap would.
struct SameFrameChange : Behaviour<SameFrameChange> {
    std::function<void()> request;
    void Update() override {
        if (request) {
            // Moved out and cleared before the call, so the request runs once even though Update
            // is called again in the next frame.
            auto call = std::move(request);
            request = nullptr;
            call();
            Income::In->ChangeCoins(9.0);
        }
    }
};

TEST_F(SaveManagerTest, ACoinChangeInTheFrameOfAWorldSwitchIsNotSavedUnderTheNextWorld) {
    Store("5000", "0PROFIT=3,0WORKER=0,0FIELD=1,", 10);
    Load(0);
    host.Frame();
    auto* probe = Find("Canvas").AddComponent<SameFrameChange>();
    probe->request = [] { SystemWorlds::In->LaunchWorld(1); };
    // The first frame makes the request and the coin change; the second lets the next scene be in
    // place before the checks.
    host.Frames(2);
    EXPECT_EQ(host.engine().activeSceneName(), "Factory1");
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(Lvl::In->CurrentLvl, 1);
    EXPECT_EQ(host.prefs().GetString("1SaveUpdates"), "1PROFIT=0,1WORKER=0,1FIELD=0,");
    EXPECT_EQ(host.prefs().GetString("0SaveUpdates"), "0PROFIT=3,0WORKER=0,0FIELD=1,");
}

TEST_F(SaveManagerTest, ACoinChangeInTheFrameOfAnEraseDoesNotWriteTheOldGameBack) {
    Store("5000", "0PROFIT=3,0WORKER=0,0FIELD=1,", 5);
    Load(0);
    host.Frame();
    auto* probe = Find("Canvas").AddComponent<SameFrameChange>();
    probe->request = [] { SaveManager::In->DeleteSave(); };
    host.Frames(2);
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(Lvl::In->CurrentLvl, 1);
    // Neither the old 5000 nor the 9 added after the erase survives: this is the fresh start's own
    // balance.
    EXPECT_EQ(host.prefs().GetString("0Coins"), "0");
}

TEST_F(SaveManagerTest, AStoredBalanceThatIsNotFiniteReadsAsZero) {
    Store("NaN", "0PROFIT=0,0WORKER=0,0FIELD=0,");
    host.prefs().SetString("0Exp", "Infinity");
    Load(0);
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(Lvl::In->CurrentExp, 0.0);
    // Adding to NaN would stay NaN, so a stored "3" shows the balance really restarted from zero.
    Income::In->ChangeCoins(3.0);
    EXPECT_EQ(host.prefs().GetString("0Coins"), "3");
}

}  // namespace
}  // namespace quillow
