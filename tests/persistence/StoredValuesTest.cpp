/*
 * Crosses the spoiled key with three worlds and a list of bad values, building a new headless host
 * for each combination that runs. A combination seeds the store, replaces the one key, cold-starts
 * the world twice on the same store, unloads it, and then compares what is stored with the seed.
 * ColdStart judges the live objects, while the test body judges the store afterwards. The game
 * keeps its state in statics that outlive a host, so they are reset before a start and after the
 * last unload; skipping that would let one combination leak into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/GameManager.h"
#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "core/UpdateData.h"
#include "helpers/BuildKind.h"
#include "panels/UIGetBonusCoins.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

// Every key the game reads from its store, spoiled one at a time with values no save of ours
// writes, on a save that has progress in all three worlds: each world must still start and run,
// keep a finite, non-negative balance, and leave every other key as it found it.

namespace quillow {
namespace {

// Also the wrap for "{o}" and the number of worlds that are seeded, so the scenes Factory0 to
// Factory2 must exist.
constexpr int kWorlds = 3;
const LocalTime kStart = LocalTime::FromUnixSeconds(1'800'000'000.0);

using Store = std::map<std::string, PrefValue>;

// "{w}" stands for the world being started, "{o}" for another one (the world chooser reads it).
std::string KeyFor(const std::string& pattern, int world) {
    // "{w}Coins" in world 1 gives "1Coins"; "{o}Lvl" in world 2 gives "0Lvl", as (2 + 1) % 3 is 0.
    // A pattern without a placeholder comes back unchanged.
    std::string key = pattern;
    if (key.size() > 3 && key.compare(0, 3, "{w}") == 0) {
        key.replace(0, 3, std::to_string(world));
    } else if (key.size() > 3 && key.compare(0, 3, "{o}") == 0) {
        key.replace(0, 3, std::to_string((world + 1) % kWorlds));
    }
    return key;
}

// A player an hour away, with progress in every world.
Store SeededSave() {
    // The kind held by each value matters: the test later picks SetInt, SetFloat or SetString by
    // it, and compares kind as well as content.
    Store s;
    for (int w = 0; w < kWorlds; ++w) {
        const std::string i = std::to_string(w);
        s[i + "Coins"] = std::string("12345");
        // For world 1 this is "1PROFIT=3,1WORKER=2,1FIELD=1,": the world index is repeated before
        // each name and a comma closes each entry.
        s[i + "SaveUpdates"] = i + "PROFIT=3," + i + "WORKER=2," + i + "FIELD=1,";
        s[i + "Lvl"] = int32_t{3};
        s[i + "Exp"] = std::string("10");
    }
    s["Version"] = 1.0f;
    // Repeats the number in kStart less 3600 s; changing one without the other changes how long
    // the player was away.
    s["QuitTime"] = std::to_string(LocalTime::FromUnixSeconds(1'800'000'000.0 - 3600.0).ToPacked());
    s["OfflineEarningsOneSecond"] = std::string("5");
    s["TimeBoostOffline"] = int32_t{600};
    s["TutorialStep"] = int32_t{0};
    s["QuillowTutorial"] = int32_t{3};
    s["RatePressed"] = int32_t{0};
    s["SharedBefore"] = int32_t{0};
    s["MusicOn"] = int32_t{1};
    s["SoundOn"] = int32_t{0};
    s["VibrationOn"] = int32_t{0};
    s["NotificationOn"] = int32_t{0};
    s["StatisticksPlaytime"] = std::string("100");
    s["StatisticksEarned"] = std::string("5000");
    s["StatisticksUpgrades"] = std::string("6");
    s["ABTEST"] = std::string("NONE_REFERENCE_GROUP");
    s["ABTestCurrentCohort"] = int32_t{0};
    return s;
}

// Keys the running world writes for itself: they may change, but must stay readable.
bool WrittenByTheWorld(const std::string& key, int world) {
    // Only the running world's own coins and experience are let off. With world 1 running,
    // "0Coins" must stay identical, and so must "1Lvl" and "1SaveUpdates".
    const std::string i = std::to_string(world);
    // rfind with position 0 can match only at the start, so it is a prefix test that covers the
    // three statistics keys at once.
    return key == i + "Coins" || key == i + "Exp" || key == "Version" || key == "QuitTime" ||
           key == "OfflineEarningsOneSecond" || key == "TimeBoostOffline" ||
           key == "TutorialStep" || key.rfind("Statisticks", 0) == 0;
}

// Ints, floats and strings are tried on a key whatever kind it normally holds, so a wrong kind is
// tested along with a wrong value. 1e400 is past the range of a double, the twenty nines are past
// 64 bits, and 2147483648 is one past int32_t. The literal "1\0" "2" is split so that the 2 is not
// read into the octal escape, and the length 3 keeps the NUL inside the string.
std::vector<PrefValue> HostileValues() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    return {
        int32_t{-1},
        std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(),
        int32_t{1'000'000},
        nan,
        inf,
        -inf,
        -1.0f,
        3e38f,
        std::string(),
        std::string("nan"),
        std::string("inf"),
        std::string("-inf"),
        std::string("-1"),
        std::string("0"),
        std::string("1e308"),
        std::string("-1e308"),
        std::string("1e400"),
        std::string("99999999999999999999"),
        std::string("-99999999999999999999"),
        std::string("1.79769313486231e+308"),
        std::string("ünïcødé ✓ 金"),
        std::string("\xff\xfe\x80"),
        std::string("1\0"
                    "2",
                    3),
        std::string(100'000, '9'),
        std::string(100'000, 'x'),
        std::string("0PROFIT=2147483648,0WORKER=-5,0FIELD=x,1PROFIT=99999999,2FIELD=,=,,=3"),
    };
}

// Cuts strings after 40 bytes, or the 100,000-character values would fill the report with each
// failure.
std::string Describe(const PrefValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // The choice has to be made at compile time, because std::to_string has no overload
            // for a string and that branch would not compile.
            if constexpr (std::is_same_v<T, std::string>) {
                return "string \"" + (x.size() > 40 ? x.substr(0, 40) + "..." : x) + "\"";
            } else if constexpr (std::is_same_v<T, float>) {
                return "float " + std::to_string(x);
            } else {
                return "int " + std::to_string(x);
            }
        },
        v);
}

// A stored amount the game can read back: a finite number, not negative but for the statistics
// (spending counts against "Earned").
bool SaneAmount(const PrefStore& prefs, const std::string& key) {
    // The parse comes first, so the range is judged only on a number that was really read.
    // Infinity would pass the sign test, hence the separate check for a finite value.
    double value = 0.0;
    return NumberSystem::TryParseGeneral(prefs.GetString(key), value) && std::isfinite(value) &&
           (value >= 0.0 || key.rfind("Statisticks", 0) == 0);
}

// The parameter is a pointer to a string literal, which lives as long as the program. A failed
// ASSERT inside ColdStart leaves only that helper, so the caller has to ask HasFatalFailure before
// going on.
class StoredValuesTest : public ::testing::TestWithParam<const char*> {
  protected:
    // Starts WORLD from a cold process on HOST and runs it; reports what looks wrong.
    static void ColdStart(HeadlessHost& host, int world, double seconds, const std::string& what) {
        // The old scene is taken down while the statics it may use still stand, and the world
        // index is set after the reset so that the reset cannot overwrite it before the load.
        host.engine().UnloadScene();
        ResetGameStatics();
        GameManager::currentIndexWorld = world;
        ASSERT_NO_THROW(host.engine().LoadScene("Factory" + std::to_string(world))) << what;
        ASSERT_NO_THROW(host.RunSeconds(seconds)) << what;
        ASSERT_NE(GameManager::In, nullptr) << what;
        const double coins = GameManager::In->coins;
        EXPECT_TRUE(std::isfinite(coins) && coins >= 0.0) << what << ": balance " << coins;
        ASSERT_NE(Lvl::In, nullptr) << what;
        EXPECT_GE(Lvl::In->CurrentLvl, 1) << what;
        EXPECT_TRUE(std::isfinite(Lvl::In->CurrentExp) && Lvl::In->CurrentExp >= 0.0)
            << what << ": experience " << Lvl::In->CurrentExp;
        const double rate = GameManager::In->offlineEarningsOneSecond;
        EXPECT_TRUE(std::isfinite(rate) && rate >= 0.0) << what << ": offline rate " << rate;
        for (const auto& [name, track] : UpdateData::In->Updates) {
            // A stored level such as 99999999 must not come through as it is: the live level has
            // to lie between 0 and the track's own maximum.
            EXPECT_TRUE(track.CurrentUpdate >= 0 && track.CurrentUpdate <= track.MaxUpdate)
                << what << ": " << name << " at " << track.CurrentUpdate;
        }
        // What the offline panel would pay if taken.
        if (GameObject* panel = GameManager::In->panelOfflineEarnings) {
            // The amounts are read whether or not the panel is showing; without a panel or this
            // component there is nothing to check.
            if (auto* bonus = panel->GetComponent<UIGetBonusCoins>()) {
                for (double amount : {bonus->FreeCoins, bonus->AdsCoins}) {
                    EXPECT_TRUE(std::isfinite(amount) && amount >= 0.0)
                        << what << ": offline amount " << amount;
                }
            }
        }
    }
};

TEST_P(StoredValuesTest, EveryWorldStartsAndKeepsTheRestOfTheSave) {
    const std::string pattern = GetParam();
    for (int world = 0; world < kWorlds; ++world) {
        const std::string key = KeyFor(pattern, world);
        const std::vector<PrefValue> hostileValues = HostileValues();
        // There are 27 values, so a key costs 81 hosts over the three worlds, or 27 in a sanitizer
        // build. There, value 4 runs only in world 1, as 4 % 3 is 1.
        for (size_t h = 0; h < hostileValues.size(); ++h) {
            // The sanitizer build tries each hostile value in one world, taking turns.
            if (kSanitizedBuild && static_cast<int>(h % kWorlds) != world) {
                continue;
            }
            const PrefValue& hostile = hostileValues[h];
            const std::string what =
                "world " + std::to_string(world) + ", " + key + " = " + Describe(hostile);
            // The store checks after ColdStart do not print the combination themselves; the trace
            // adds it to their failures.
            SCOPED_TRACE(what);
            HeadlessHost::Options options;
            // At 20 frames a second the first run below is about 20 frames and the second about
            // 10.
            options.frameSeconds = 1.0f / 20.0f;
            options.start = kStart;
            HeadlessHost host(std::move(options));
            ResetGameStatics();
            RegisterWorldScenes(host.engine(), QUILLOW_SOURCE_DATA_DIR);
            // Kept unspoiled, as the reference for the comparison after the runs.
            const Store seeded = SeededSave();
            for (const auto& [k, v] : seeded) {
                // The init-capture gives the structured binding a plain name, as capturing a
                // binding directly is not allowed before C++20.
                std::visit(
                    [&, name = k](const auto& x) {
                        using T = std::decay_t<decltype(x)>;
                        if constexpr (std::is_same_v<T, std::string>) {
                            host.prefs().SetString(name, x);
                        } else if constexpr (std::is_same_v<T, float>) {
                            host.prefs().SetFloat(name, x);
                        } else {
                            host.prefs().SetInt(name, x);
                        }
                    },
                    v);
            }
            // Removes the seeded value first, so the hostile one stands alone even when it is of
            // another kind.
            host.prefs().DeleteKey(key);
            std::visit(
                [&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, std::string>) {
                        host.prefs().SetString(key, x);
                    } else if constexpr (std::is_same_v<T, float>) {
                        host.prefs().SetFloat(key, x);
                    } else {
                        host.prefs().SetInt(key, x);
                    }
                },
                hostile);

            // The second start reads what the first one saved, so a bad value that the game took
            // in and wrote back shows up here.
            for (int run = 0; run < 2; ++run) {
                ColdStart(host, world, run == 0 ? 1.0 : 0.5, what);
                // Gives up on the remaining worlds and values for this key, but still unloads and
                // resets, so that the next test does not inherit a half-started world.
                if (HasFatalFailure()) {
                    host.engine().UnloadScene();
                    ResetGameStatics();
                    return;
                }
            }
            host.engine().UnloadScene();
            ResetGameStatics();

            const PrefStore& prefs = host.prefs();
            const std::string coinsKey = std::to_string(world) + "Coins";
            for (const auto& [k, v] : seeded) {
                // The spoiled key is exempt here, since the game may either repair it or leave it.
                if (k == key) {
                    continue;
                }
                if (!WrittenByTheWorld(k, world)) {
                    // A missing key counts as changed, and so does the same number stored as
                    // another kind. The copy is named because the iterator points into it.
                    const Store now = prefs.Entries();
                    auto it = now.find(k);
                    EXPECT_TRUE(it != now.end() && it->second == v) << k << " changed";
                }
            }
            for (const std::string& k :
                 {coinsKey, std::to_string(world) + "Exp", std::string("OfflineEarningsOneSecond"),
                  std::string("StatisticksPlaytime"), std::string("StatisticksEarned"),
                  std::string("StatisticksUpgrades")}) {
                // A spoiled amount may stay as it was until the game next writes that key.
                const Store now = prefs.Entries();
                // The kind is tested before the value because a float NaN never equals itself, so
                // comparison alone would not recognise one left in place. If "-1" was stored and
                // the key now reads "7", the game has written it and the new text must pass.
                if (k == key && now.count(k) != 0 &&
                    (!std::holds_alternative<std::string>(now.at(k)) || now.at(k) == hostile)) {
                    continue;
                }
                EXPECT_TRUE(SaneAmount(prefs, k)) << k << " = \"" << prefs.GetString(k) << "\"";
            }
            // With the balance itself spoiled, 12345 can't be expected back. With another key
            // spoiled the balance may grow from income but must not fall.
            if (key != coinsKey) {
                double coins = 0.0;
                NumberSystem::TryParseGeneral(prefs.GetString(coinsKey), coins);
                EXPECT_GE(coins, 12345.0) << "the balance lost coins";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StoredValuesTest,
    ::testing::Values("{w}Coins", "{w}SaveUpdates", "{w}Lvl", "{w}Exp", "{o}Coins", "{o}Lvl",
                      "Version", "QuitTime", "OfflineEarningsOneSecond", "TimeBoostOffline",
                      "TutorialStep", "QuillowTutorial", "RatePressed", "SharedBefore", "MusicOn",
                      "SoundOn", "VibrationOn", "NotificationOn", "StatisticksPlaytime",
                      "StatisticksEarned", "StatisticksUpgrades", "ABTEST", "ABTestCurrentCohort"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        // Test names may not contain braces, so "{w}Coins" becomes ThisCoins and "{o}Coins"
        // becomes OtherCoins, which also keeps the two apart.
        std::string name;
        for (const char* c = info.param; *c != '\0'; ++c) {
            if (*c == '{') {
                name += *(c + 1) == 'w' ? "This" : "Other";
                // Together with the loop's own step this passes the three characters of the
                // placeholder.
                c += 2;
            } else {
                name += *c;
            }
        }
        return name;
    });

}  // namespace
}  // namespace quillow
