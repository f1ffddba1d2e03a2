/*
 * Moves a whole save out of one game and into another, in two ways: SaveTransferTest taps the
 * settings panel of a headless host and uses its clipboard, while SaveTransferFileTest runs the
 * built program as a separate process on a scratch folder. An export is one line of text that
 * starts with a versioned prefix. An import parses such a text, puts the current save aside in a
 * save-backup- file and replaces the store's entries. A refused text must leave the store as it
 * was, which is checked entry by entry in the first fixture and byte for byte in the second.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ads/LogCapture.h"
#include "app/RunQuillow.h"
#include "config/ConfigFixture.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "farm/SetupWorld.h"
#include "farm/Worker.h"
#include "persistence/SaveManager.h"
#include "persistence/SaveTransfer.h"
#include "platform/SaveLock.h"
#include "platform/SqlitePrefStore.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

using Entries = std::map<std::string, PrefValue>;
using process::ReadWhole;
using process::RunQuillow;

// The entries of `all` that `exported` holds, but for those the first save in world 0 writes
// afresh from the clock and the scene (the offline rate is the current world's): every other
// entry must come back as it was exported.
Entries Lasting(const Entries& all, const Entries& exported) {
    // Entries in `all` that were never exported are dropped here without notice, so a caller that
    // cares about extra ones must compare the sizes as well. A lost entry does show, as a
    // difference between the two maps.
    Entries kept;
    for (const auto& [key, value] : all) {
        if (exported.count(key) != 0 && key != "QuitTime" && key != "StatisticksPlaytime" &&
            key != "OfflineEarningsOneSecond") {
            kept.emplace(key, value);
        }
    }
    return kept;
}

// Made before the fixture's host, which keeps its data in it.
struct DataFolderFirst {
    ScratchFolder folder;
};

// Bases are built in the order listed and destroyed in reverse, so the folder is there before the
// host opens its data in it and outlives the host. As a plain member it would be built after
// WorldFixture, too late for its path to be passed on.
class SaveTransferTest : protected DataFolderFirst, public WorldFixture {
  protected:
    // Static because it runs while the argument for WorldFixture is being made, before that base
    // exists.
    static HeadlessHost::Options WithData(const std::filesystem::path& dir) {
        HeadlessHost::Options options = Options();
        options.dataDir = dir;
        return options;
    }
    SaveTransferTest() : WorldFixture(WithData(folder.path)) {}

    std::string Status() { return TextOf("PanelSettings/Window/TransferStatus"); }
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    void OpenSettings() {
        host.Tap(Find("ButtonSettings"));
        ASSERT_TRUE(Find("PanelSettings").activeSelf());
    }
    // A farm played a little in `world`, with every kind of global entry set.
    void Play(int world) {
        // These go in before the restart, so that the new scene starts with them already stored.
        host.prefs().SetInt("RatePressed", 1);
        host.prefs().SetString("ABTEST", "GreenFields");
        host.prefs().SetInt("ABTestCurrentCohort", 1);
        host.prefs().SetInt("SoundOn", 1);
        host.prefs().SetInt("QuillowTutorial", 3);
        host.prefs().SetInt("Notation", 2);
        host.prefs().SetInt("TextSize", 1);
        host.prefs().SetInt("ReduceMotion", 1);
        Restart(world);
        host.Frame();
        // Gives the farm enough to buy the PROFIT upgrade tapped next.
        Income::In->ChangeCoins(50000.0);
        host.Tap(Control("PROFIT"));
        Lvl::In->SetLvl(2);
        // Lets time pass for the level-up panel before its button is tapped; the reward panel is
        // tapped next and given time as well.
        host.RunSeconds(3.0);
        host.Tap(Find("PanelBonusLvlUp/Window/buttonFreeCollect"));
        host.Tap(Find("PanelReward"));
        host.RunSeconds(2.5);
        // The workers stop, so that nothing but the save's own moves changes the stored values
        // from here on: sprouts are ready within seconds and a worker would pick them.
        for (GameObject* worker : GameManager::In->SetupWorld->Workers) {
            worker->GetComponent<Worker>()->SetEnabled(false);
        }
        StatisticsManager::Instance->Increase("Boost Consumed", 4.0);
        // The counters have a Save of their own, apart from the farm's. Both run here, so that the
        // entries a test reads next match the live game.
        StatisticsManager::Instance->Save();
        SaveManager::In->Save();
        host.Frame();
    }
};

TEST_F(SaveTransferTest, AFarmExportedErasedAndImportedPlaysOnAsBeforeInEveryWorld) {
    for (int world : {0, 1, 2}) {
        SCOPED_TRACE(world);
        // The last world's scene and statics go before the store is emptied, so each world is
        // played from nothing.
        host.engine().UnloadScene();
        ResetGameStatics();
        host.prefs().DeleteAll();
        Play(world);
        // Taken before the export, so it is the measure for what comes back after the import.
        const Entries before = host.prefs().Entries();
        const double coins = game().coins;
        const int level = Lvl::In->CurrentLvl;
        OpenSettings();
        host.Tap(Find("PanelSettings/Window/ButtonExport"));
        const std::string text = host.clipboard.text;
        // rfind with position 0 looks only at the start, which makes this a test for the prefix.
        ASSERT_EQ(text.rfind("QUILLOW-SAVE-1:", 0), 0u) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
        // The file ends with a newline that the clipboard text does not have.
        EXPECT_EQ(ReadWhole(folder.path / "save-export.txt"), text + "\n");
        EXPECT_NE(Status().find("save-export.txt"), std::string::npos) << Status();

        // Erases everything and starts a new farm, so whatever is found after the import can only
        // have come from the text.
        host.prefs().DeleteAll();
        Restart(0);
        host.Frame();
        OpenSettings();
        host.Tap(Find("PanelSettings/Window/ButtonImport"));
        host.Frame();
        EXPECT_EQ(GameManager::currentIndexWorld, 0) << "the import starts in world 0";
        // Both sides pass through the same filter, so the keys that the first save rewrites are
        // missing from each.
        EXPECT_EQ(Lasting(host.prefs().Entries(), before), Lasting(before, before));
        // A save played in world 1 or 2 has no entries for world 0. The start there adds four: its
        // coins, track levels, level and experience. A save from world 0 already has them.
        EXPECT_EQ(host.prefs().Entries().size(), before.size() + (world == 0 ? 0 : 4))
            << "nothing but world 0's first save is added";
        EXPECT_EQ(static_cast<int>(NumberSystem::notation), 2) << "the notation came along";
        ASSERT_TRUE(Find("PanelSettings").activeSelf())
            << "the panel tells where the old save went";
        EXPECT_NE(Status().find("save-backup-"), std::string::npos) << Status();

        // Back in the world that was played, everything is where it was.
        Restart(world);
        host.Frame();
        EXPECT_EQ(game().coins, coins);
        EXPECT_EQ(Lvl::In->CurrentLvl, level);
        EXPECT_EQ(StatisticsManager::Instance->ValueOf("Boost Consumed"), 4.0);
        EXPECT_EQ(host.prefs().GetString("ABTEST"), "GreenFields");
        // Removes this pass's backup, so the next world starts without it.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            if (entry.path().filename().string().rfind("save-backup-", 0) == 0) {
                std::filesystem::remove(entry.path());
            }
        }
    }
}

TEST_F(SaveTransferTest, AnImportKeepsTheCurrentSaveAsABackupThatImportsBack) {
    Play(0);
    const Entries mine = host.prefs().Entries();
    MemoryPrefStore other;
    other.SetString("0Coins", "77");
    other.SetInt("0Lvl", 4);
    // The added newline makes this the same as the contents of an export file, which must import
    // too.
    host.clipboard.text = *SaveTransfer::Export(other, nullptr) + "\n";
    OpenSettings();
    host.Tap(Find("PanelSettings/Window/ButtonImport"));
    host.Frame();
    // Both values come from the other save; the played farm had neither this balance nor this
    // level.
    EXPECT_EQ(game().coins, 77.0);
    EXPECT_EQ(Lvl::In->CurrentLvl, 4);
    std::vector<std::filesystem::path> backups;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        if (entry.path().filename().string().rfind("save-backup-", 0) == 0) {
            backups.push_back(entry.path());
        }
    }
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_NE(Status().find(backups[0].filename().string()), std::string::npos) << Status();
    const SaveTransfer::Parsed kept = SaveTransfer::Parse(ReadWhole(backups[0]));
    ASSERT_TRUE(kept.ok()) << kept.error;
    // Compared without a filter, quit time included: the backup has to be the save as it stood
    // before the imported game wrote anything. This holds because Play stopped the workers, so
    // nothing was picked in between.
    EXPECT_EQ(kept.entries, mine);
}

TEST_F(SaveTransferTest, TwoImportsInOneSecondEachKeepTheirOwnBackup) {
    Play(0);
    const Entries farm = host.prefs().Entries();
    MemoryPrefStore other;
    other.SetString("0Coins", "5");
    host.clipboard.text = *SaveTransfer::Export(other, nullptr);
    // The first pass backs up the played farm, the second backs up the game that the first one
    // brought in.
    for (int i = 0; i < 2; ++i) {
        OpenSettings();
        host.Tap(Find("PanelSettings/Window/ButtonImport"));
        host.Frame();
    }
    std::vector<Entries> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        if (entry.path().filename().string().rfind("save-backup-", 0) == 0) {
            const SaveTransfer::Parsed parsed = SaveTransfer::Parse(ReadWhole(entry.path()));
            ASSERT_TRUE(parsed.ok()) << parsed.error;
            kept.push_back(parsed.entries);
        }
    }
    // Backups made within the same second must get different names, or the second would replace
    // the first and one file would remain.
    ASSERT_EQ(kept.size(), 2u) << "the clock stood still between the imports";
    // A directory is listed in no set order, so the farm may be either of the two.
    EXPECT_TRUE(kept[0] == farm || kept[1] == farm) << "the farm played is among the backups";
}

TEST_F(SaveTransferTest, ARefusedTextSaysWhyAndChangesNothing) {
    Play(0);
    const Entries before = host.prefs().Entries();
    OpenSettings();
    // Three ways to fail: nothing at all, a text without the prefix, and the right prefix with a
    // body that does not hold up.
    for (const std::string& text :
         {std::string(), std::string("hello"), std::string("QUILLOW-SAVE-1:AAAA:00000000")}) {
        SCOPED_TRACE(text);
        host.clipboard.text = text;
        host.Tap(Find("PanelSettings/Window/ButtonImport"));
        host.Frame();
        EXPECT_TRUE(Find("PanelSettings").activeSelf());
        EXPECT_FALSE(Status().empty());
        EXPECT_EQ(host.prefs().Entries(), before);
    }
    // Outside the loop, so it looks at the message for the last of the three texts.
    EXPECT_NE(Status().find("Nothing was changed."), std::string::npos) << Status();
}

// The export holds the counters as they stand, not as the last pause or quit stored them: an
// export then an import in one session keeps them.
TEST_F(SaveTransferTest, AnExportCarriesTheLiveCountersThroughAnImport) {
    host.prefs().SetInt("QuillowTutorial", 3);
    Restart(0);
    host.Frame();
    // Raises the live counters only. No Save follows, so the export itself has to pick them up.
    StatisticsManager::Instance->Increase("Earned", 12315.0);
    StatisticsManager::Instance->Increase("Upgrades", 17.0);
    OpenSettings();
    host.Tap(Find("PanelSettings/Window/ButtonExport"));
    const SaveTransfer::Parsed exported = SaveTransfer::Parse(host.clipboard.text);
    ASSERT_TRUE(exported.ok()) << exported.error;
    // Counters are stored as text, under "Statisticks" and the counter's name.
    EXPECT_EQ(exported.entries.at("StatisticksEarned"), PrefValue(std::string("12315")));
    EXPECT_EQ(exported.entries.at("StatisticksUpgrades"), PrefValue(std::string("17")));

    // Takes the live count to 18 after the export was made with 17. The import must bring back 17,
    // and its backup must hold the 18.
    StatisticsManager::Instance->Increase("Upgrades", 1.0);
    host.Tap(Find("PanelSettings/Window/ButtonImport"));
    host.Frame();
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Earned"), 12315.0);
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Upgrades"), 17.0);
    // The backup the import keeps is the game as it stood too.
    int backups = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        if (entry.path().filename().string().rfind("save-backup-", 0) == 0) {
            ++backups;
            const SaveTransfer::Parsed kept = SaveTransfer::Parse(ReadWhole(entry.path()));
            ASSERT_TRUE(kept.ok()) << kept.error;
            EXPECT_EQ(kept.entries.at("StatisticksUpgrades"), PrefValue(std::string("18")));
        }
    }
    EXPECT_EQ(backups, 1);
}

TEST_F(SaveTransferTest, AnImportedLevelAboveTheTopPlaysAtTheTopAndIsLogged) {
    Play(0);
    MemoryPrefStore other;
    other.SetString("0Coins", "77");
    // A valid whole number for the store, so the import accepts it. It is limited only when the
    // level is loaded.
    other.SetInt("0Lvl", std::numeric_limits<int32_t>::max());
    host.clipboard.text = *SaveTransfer::Export(other, nullptr);
    OpenSettings();
    // Started before the import, since the scene that follows it is what logs the level.
    LogCapture log;
    host.Tap(Find("PanelSettings/Window/ButtonImport"));
    host.Frame();
    const int top = Lvl::In->maxLvl;
    EXPECT_EQ(Lvl::In->CurrentLvl, top);
    EXPECT_EQ(TextOf("textLvl"), "MAXLEVEL " + std::to_string(top));
    EXPECT_EQ(log.CountContaining("\"0Lvl\" holds 2147483647"), 1u);
}

// Each text a player may paste by mistake, checked against the real store file.
class SaveTransferFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The dash makes the program read the script from its input, given as the second argument.
        // A failed ASSERT in SetUp keeps the test body from running.
        const auto played = RunQuillow({"script", "-", "--data-dir", folder.path.string()},
                                       "grant 5000\nframes 5\ntap 0PROFIT\nsetlvl 2\nwait 3\n");
        ASSERT_EQ(played.status, 0) << played.err;
        const auto exported = RunQuillow({"export", "--data-dir", folder.path.string()});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // With no file named, the export is printed, so the program's output is the text itself.
        good = exported.out;
        store = ReadWhole(folder.path / "prefs.db");
        ASSERT_FALSE(store.empty());
    }
    // The stream is a temporary, closed at the end of its statement, so the file is complete
    // before the program reads it. The exit status is returned, and `last` keeps the output for
    // the messages.
    int Import(const std::string& text) {
        std::ofstream(folder.path / "in.txt", std::ios::binary) << text;
        last = RunQuillow(
            {"import", (folder.path / "in.txt").string(), "--data-dir", folder.path.string()});
        return last.status;
    }

    ScratchFolder folder;
    std::string good;
    std::string store;
    process::ProcessResult last;
};

TEST_F(SaveTransferFileTest, EveryRefusedTextLeavesTheStoreByteForByte) {
    const auto craft = [](const MemoryPrefStore& s) { return *SaveTransfer::Export(s, nullptr); };
    MemoryPrefStore huge;
    // 1 << 21 is 2,097,152 characters, twice the limit of 1 MiB, so the size check has to refuse
    // it.
    huge.SetString("0Coins", std::string(1 << 21, '7'));
    // Each key has one kind of value. A level is a whole number, so the text "12" is refused
    // although it reads as one.
    MemoryPrefStore wrongKind;
    wrongKind.SetString("0Lvl", "12");
    MemoryPrefStore floatForString;
    floatForString.SetFloat("StatisticksEarned", 3.0f);
    std::string flipped = good;
    // Position 40 is past the 15 characters of the prefix, inside the body. Choosing between two
    // letters makes sure that the character really changes.
    flipped[40] = flipped[40] == 'A' ? 'B' : 'A';
    std::string badSum = good;
    // The third character from the end lies in the checksum, so here the body is intact and only
    // the sum is wrong.
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    std::string newer = good;
    newer.replace(0, 15, "QUILLOW-SAVE-2:");
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // This is the largest unsigned 64-bit number, too big for a signed one. Encode wraps it
    // properly, so the refusal has to come from reading the entries and not from the prefix or the
    // checksum.
    const std::string unsignedLevel =
        SaveTransfer::Encode(R"({"entries":{"0Lvl":{"int":18446744073709551615}},"version":1})");
    const std::vector<Case> cases = {
        {"empty", "", "not a Quillow save"},
        {"a level past the whole numbers a store keeps", unsignedLevel, "not a whole Quillow save"},
        {"not a save", "{\"0Coins\": \"1e9\"}", "not a Quillow save"},
        {"cut short", good.substr(0, good.size() / 2), "not a whole Quillow save"},
        {"a changed letter", flipped, "not a whole Quillow save"},
        {"a wrong checksum", badSum, "not a whole Quillow save"},
        {"a newer version", newer, "newer version"},
        {"over 1 MiB decoded", craft(huge), "too large"},
        {"a string where a level is", craft(wrongKind), "wrong kind for \"0Lvl\""},
        {"a float where a counter is", craft(floatForString), "wrong kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Import(c.text), 1) << last.out;
        EXPECT_NE(last.err.find(c.says), std::string::npos) << last.err;
        EXPECT_NE(last.err.find("Nothing was changed."), std::string::npos) << last.err;
        EXPECT_EQ(ReadWhole(folder.path / "prefs.db"), store);
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        EXPECT_NE(entry.path().filename().string().rfind("save-backup-", 0), 0u)
            << "nothing refused leaves a backup: " << entry.path();
    }
    // The same store accepts a good text afterwards, so the refusals above were not due to the
    // folder or the command.
    EXPECT_EQ(Import(good), 0) << last.err;
}

TEST_F(SaveTransferFileTest, AnImportUnderARunningGameOrFromNoSaveIsRefused) {
    {
        // The test holds the lock itself, in place of a running game, and lets go of it at the end
        // of the block.
        const auto game = SaveLock::TryTake(folder.path);
        ASSERT_TRUE(game.lock) << game.error;
        EXPECT_EQ(Import(good), 1);
        EXPECT_NE(last.err.find("another program is using the save"), std::string::npos)
            << last.err;
        EXPECT_EQ(ReadWhole(folder.path / "prefs.db"), store);
    }
    EXPECT_EQ(Import(good), 0) << "the game let go of it: " << last.err;

    // A mistyped folder must be reported, and the export must not create a store there while
    // looking.
    const auto none = RunQuillow({"export", "--data-dir", (folder.path / "typo").string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("there is no save"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path / "typo" / "prefs.db"));

    std::ofstream(folder.path / "real.txt") << "mine";
    // An export to a link must not write through it: the link stays a link and the file behind it
    // keeps its text.
    std::filesystem::create_symlink(folder.path / "real.txt", folder.path / "link.txt");
    const auto linked = RunQuillow(
        {"export", (folder.path / "link.txt").string(), "--data-dir", folder.path.string()});
    EXPECT_EQ(linked.status, 1);
    EXPECT_NE(linked.err.find("not a plain file"), std::string::npos) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path / "link.txt"));
    EXPECT_EQ(ReadWhole(folder.path / "real.txt"), "mine");
}

// A kill at any moment of an import leaves one whole save: the one before or the one imported.
TEST_F(SaveTransferFileTest, AnImportKilledHalfWayLeavesTheOldSaveOrTheNewOneWhole) {
    // Seven entries over three worlds, all replaced together: a half-done import would show as a
    // mixture equal to neither save.
    MemoryPrefStore other;
    for (int i = 0; i < 3; ++i) {
        other.SetString(std::to_string(i) + "Coins", std::to_string(1000 + i));
        other.SetInt(std::to_string(i) + "Lvl", 5 + i);
    }
    other.SetString("StatisticksEarned", "123");
    std::ofstream(folder.path / "other.txt") << *SaveTransfer::Export(other, nullptr);
    Entries old;
    {
        // The block closes the store again before the program needs to open it.
        auto opened = SqlitePrefStore::Open(folder.path / "prefs.db");
        ASSERT_TRUE(opened.store) << opened.error;
        old = opened.store->Entries();
    }
    const Entries imported = other.Entries();
    // The kills are spread over the time a whole import takes here, start to exit.
    const auto started = std::chrono::steady_clock::now();
    const auto timed = RunQuillow(
        {"import", (folder.path / "other.txt").string(), "--data-dir", folder.path.string()});
    ASSERT_EQ(timed.status, 0) << timed.err;
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    {
        auto opened = SqlitePrefStore::Open(folder.path / "prefs.db");
        // The timed run did import, so the old save has to be put back before the first attempt.
        ASSERT_TRUE(SaveTransfer::Replace(*opened.store, old));
    }
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child becomes the program itself. If that fails it leaves through _exit, which skips
        // the test program's own exit handlers, and the store simply stays as it was.
        if (child == 0) {
            ::execl(QUILLOW_BINARY, QUILLOW_BINARY, "import", (folder.path / "other.txt").c_str(),
                    "--data-dir", folder.path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The first attempt kills at once, the ninth half way and the last at 15/16 of the
        // measured time. With 32 ms for a whole import, the steps are 2 ms apart.
        std::this_thread::sleep_for(whole * attempt / kAttempts);
        ::kill(child, SIGKILL);
        // Waits until the killed process is gone, so it no longer has the store open or locked
        // when the test opens it.
        int status = 0;
        ::waitpid(child, &status, 0);
        auto opened = SqlitePrefStore::Open(folder.path / "prefs.db");
        ASSERT_TRUE(opened.store) << opened.error;
        EXPECT_TRUE(opened.store->RecoveredFrom().empty()) << "the store is never damaged";
        const Entries now = opened.store->Entries();
        // An early kill leaves the old entries and needs no more checks. Any difference at all
        // means that the import must have been completed.
        if (now != old) {
            EXPECT_EQ(now, imported) << "attempt " << attempt;
            // Put the old save back for the next attempt.
            ASSERT_TRUE(SaveTransfer::Replace(*opened.store, old));
        }
    }
}

}  // namespace
}  // namespace quillow
