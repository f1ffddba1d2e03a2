/*
 * Checks how amounts are written in the three notations, from the bare formatter outwards:
 * InNotation first, then the format command run as a process, then the rewriting of a single
 * label, and last a loaded world whose setting is switched. The notation in use is one static,
 * NumberSystem::notation, which the tests of a process share. A test that assigns it directly puts
 * the suffixes back at its end, since the first test expects that default. The scene tests change
 * it through the settings control, which also stores the choice and rewrites the labels.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/RunQuillow.h"
#include "core/AmountView.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "farm/Drone.h"
#include "helpers/WorldFixture.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "platform/Ui.h"
#include "services/Settings.h"
#include "services/Share.h"
#include "services/ShareReward.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

using Notation = NumberSystem::Notation;

struct NotationCase {
    double value;
    const char* scientific[2];  // one decimal, two decimals
    const char* engineering[2];
};

TEST(NotationTest, EachNotationWritesBothFormsAndSmallAmountsAsTheSuffixesDo) {
    ASSERT_EQ(NumberSystem::notation, Notation::Suffixes) << "the default is the game's own";
    // The cases sit where rounding meets the exponent. 9999.99 rounds up to ten thousand, so the
    // scientific form moves on to 1.00e4, while the engineering form, whose exponents are
    // multiples of three, shows 10.00e3. 999999 rounds up to a full million and becomes 1.00e6 in
    // both. 999.99 is below 1000 and gets no exponent although it prints as 1000, and a negative
    // amount stays a plain whole number.
    const std::vector<NotationCase> cases = {
        {0.0, {"0", "0"}, {"0", "0"}},
        {-1500.0, {"-1500", "-1500"}, {"-1500", "-1500"}},
        {999.99, {"1000", "1000"}, {"1000", "1000"}},
        {1000.0, {"1.0e3", "1.00e3"}, {"1.0e3", "1.00e3"}},
        {1350.0, {"1.3e3", "1.35e3"}, {"1.3e3", "1.35e3"}},
        {12345.0, {"1.2e4", "1.23e4"}, {"12.3e3", "12.35e3"}},
        {9999.99, {"1.0e4", "1.00e4"}, {"10.0e3", "10.00e3"}},
        {999999.0, {"1.0e6", "1.00e6"}, {"1.0e6", "1.00e6"}},
        {123456789.0, {"1.2e8", "1.23e8"}, {"123.5e6", "123.46e6"}},
        {1.23e45, {"1.2e45", "1.23e45"}, {"1.2e45", "1.23e45"}},
        {1e308, {"1.0e308", "1.00e308"}, {"100.0e306", "100.00e306"}},
    };
    for (const NotationCase& c : cases) {
        SCOPED_TRACE(c.value);
        // Index d of an expected pair goes with d + 1 decimals: 12345 in engineering notation is
        // 12.3e3 at d = 0 and 12.35e3 at d = 1.
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(NumberSystem::InNotation(c.value, d + 1, Notation::Scientific),
                      c.scientific[d]);
            EXPECT_EQ(NumberSystem::InNotation(c.value, d + 1, Notation::Engineering),
                      c.engineering[d]);
        }
    }
}

TEST(NotationTest, TheFormatCommandPrintsTheNotationItIsGiven) {
    const auto scientific =
        process::RunQuillow({"format", "--notation", "scientific", "1350", "5", "1e308"});
    EXPECT_EQ(scientific.status, 0) << scientific.err;
    // Each amount gets its own line: the form with one decimal, a tab, the form with two. Amounts
    // below 1000 read the same in both columns.
    EXPECT_EQ(scientific.out, "1.3e3\t1.35e3\n5\t5\n1.0e308\t1.00e308\n");
    const auto engineering = process::RunQuillow({"format", "--notation", "engineering", "12345"});
    EXPECT_EQ(engineering.out, "12.3e3\t12.35e3\n");
    const auto plain = process::RunQuillow({"format", "--notation", "suffixes", "1350"});
    EXPECT_EQ(plain.out, "1.3K\t1.35K\n");
    // A notation name the command does not know ends it with status 2.
    EXPECT_EQ(process::RunQuillow({"format", "--notation", "roman", "1"}).status, 2);
}

// A label counts as showing its amount when its text is what one of the notations writes for it,
// and the number of decimals is kept: 1.2K becomes 1.2e3 and 1.23K becomes 1.23e3. 12.34e2 has the
// right value but is a form that no notation writes, and 617 is not 1234, so both stay as they
// are.
TEST(NotationTest, ALabelIsRewrittenOnlyWhenItShowsItsAmountInSomeNotation) {
    const struct {
        const char* shown;
        double amount;
        const char* rewritten;  // in the scientific notation
    } cases[] = {
        {"1.2K", 1234.0, "1.2e3"},
        {"1.23K", 1234.0, "1.23e3"},
        {"12.34e2", 1234.0, "12.34e2"},
        {"12.3e3", 12345.0, "1.2e4"},
        {"617", 1234.0, "617"},
        {"MAX", 1234.0, "MAX"},
        {"", 1234.0, ""},
        {"0", 0.0, "0"},
        {"999", 999.0, "999"},
    };
    NumberSystem::notation = Notation::Scientific;
    for (const auto& c : cases) {
        Text label;
        label.text = c.shown;
        AmountView::Rewrite(&label, c.amount);
        EXPECT_EQ(label.text, c.rewritten) << c.shown;
    }
    // The expectations above do not end the test when they fail, so this reset is reached and
    // later tests find the default again.
    NumberSystem::notation = Notation::Suffixes;
    // A null label has to be tolerated; there is nothing to compare, the call only has to return.
    AmountView::Rewrite(nullptr, 1.0);
}

class NotationSettingTest : public WorldFixture {};

TEST_F(NotationSettingTest, TheSettingCyclesIsStoredAndRewritesTheBalanceAtOnce) {
    Load(0);
    host.Frame();
    Income::In->ChangeCoins(123456.0);
    EXPECT_EQ(TextOf("TextCoins"), "123.46K");
    host.Tap(Find("ButtonSettings"));
    const std::string button = "PanelSettings/Window/NotationRow/ButtonNotation";
    EXPECT_EQ(TextOf(button + "/Label"), "12.35K");
    // The world starts with suffixes, so the first tap leads to scientific, the second to
    // engineering and the third back to suffixes, stored as 1, 2 and 0. Each pair holds the sample
    // on the button, then the balance.
    const std::vector<std::pair<std::string, std::string>> cycle = {
        {"1.23e4", "1.23e5"}, {"12.35e3", "123.46e3"}, {"12.35K", "123.46K"}};
    int stored = 0;
    for (const auto& [shown, balance] : cycle) {
        host.Tap(Find(button));
        stored = (stored + 1) % 3;
        EXPECT_EQ(TextOf(button + "/Label"), shown);
        EXPECT_EQ(TextOf("TextCoins"), balance);
        EXPECT_EQ(host.prefs().GetInt(Settings::kNotationKey), stored);
    }
    // One more tap leaves 1 stored, a value other than the default, so the restart can show that
    // the setting was read back.
    host.Tap(Find(button));
    Restart(0);
    host.Frame();
    EXPECT_EQ(TextOf("TextCoins"), "1.23e5") << "a start shows the stored notation at once";
}

// Every label of the scene, shown or hidden, by path.
std::vector<std::pair<std::string, std::string>> AllLabels(const Scene& scene) {
    std::vector<std::pair<std::string, std::string>> labels;
    scene.ForEachObject([&labels](GameObject& object) {
        if (const Text* text = object.GetComponent<Text>()) {
            labels.emplace_back(object.Path(), text->text);
        }
    });
    return labels;
}

// Returns the first component of type T that the walk over the scene meets, and throws if there is
// none. Later matches are ignored, so it suits types that a scene holds once.
template <typename T>
T& Only(const Scene& scene) {
    T* found = nullptr;
    scene.ForEachObject([&found](GameObject& object) {
        if (found == nullptr) {
            found = object.GetComponent<T>();
        }
    });
    if (found == nullptr) {
        throw std::runtime_error("no such component in the scene");
    }
    return *found;
}

TEST_F(NotationSettingTest, EveryAmountOnScreenFollowsTheSettingAtOnce) {
    host.prefs().SetInt("QuillowTutorial", 3);  // no welcome over the farm
    Load(0);
    host.Frame();
    // Amounts of 1000 and more on every panel that shows one. The gift box is taken while no
    // panel is open.
    game().offlineEarningsOneSecond = 1234.0;
    Drone::In->PressedBox();
    Lvl::In->SetLvl(3);
    host.Frame();
    // An hour away at the rate set above fills the offline earnings panel with an amount far over
    // 1000.
    host.Background(3600.0);
    Income::In->ChangeCoins(123456789.0);
    host.prefs().SetString("1Coins", "98765.5");
    Only<MoveToCoinsTopPanel>(scene()).OpenRewardPanel(4321.0);
    Only<ShareReward>(scene()).shareReward = 5555.0;
    Only<ShareReward>(scene()).ShowRewardPanel();
    Only<Share>(scene()).OpenSharePanel();
    // Shown for one frame so that its cards are written, then hidden again: its World1 balance is
    // checked below as a label that is out of sight when the notation changes.
    Find("PanelWorlds").SetActive(true);
    host.Frame();
    Find("PanelWorlds").SetActive(false);
    StatisticsManager::Instance->Increase("Earned", 7654.0);
    StatisticsManager::Instance->OnClick_OpenPanel();

    // The two patterns exclude each other on one number: a suffix starting with e needs a letter
    // after it, as in 1.20ea, and an exponent needs a digit, as in 1.20e3.
    const std::regex suffixes(R"(\d(K|M|B|T|[a-e][a-z])\b)");
    const std::regex exponent(R"(\de\d)");
    // Labels that show an amount of 1000 or more, each checked by name as well.
    const std::vector<std::string> amounts = {
        "TextCoins",
        "0WORKER/cost",
        "PanelDron/Window/buttonFreeCollect/FreeButton",
        "PanelDron/Window/buttonAdsCollect/AdsButton",
        "PanelOfflineEarnings/Window/buttonFreeCollect/FreeButton",
        "PanelOfflineEarnings/Window/buttonAdsCollect/AdsButton",
        "PanelReward/bottomText",
        "PanelShareReward/Window/rewardText",
        "PanelStatistics/Window/Row0/income",
        "PanelWorlds/Window/World1/Coins",
        "descriptionText",
        "Entry1",
    };
    for (const std::string& path : amounts) {
        EXPECT_TRUE(std::regex_search(TextOf(path), suffixes)) << path << ": " << TextOf(path);
    }
    // The control is under the open panels here; its tap is the test above.
    for (const char* name : {"scientific", "engineering", "suffixes"}) {
        Only<Settings>(scene()).OnClick_Notation();
        // Stops at a wrong step of the cycle, because the choice of pattern below relies on the
        // notation. The last round is suffixes, which also leaves the default behind.
        ASSERT_STREQ(NumberSystem::NotationName(NumberSystem::notation), name);
        const bool plain = NumberSystem::notation == Notation::Suffixes;
        for (const std::string& path : amounts) {
            EXPECT_TRUE(std::regex_search(TextOf(path), plain ? suffixes : exponent))
                << name << ": " << path << " reads " << TextOf(path);
        }
        // The named labels must have the new form; here the whole scene, hidden labels included,
        // must have nothing left of the other form.
        for (const auto& [path, text] : AllLabels(scene())) {
            EXPECT_FALSE(std::regex_search(text, plain ? exponent : suffixes))
                << name << ": " << path << " still reads " << text;
        }
    }
}

}  // namespace
}  // namespace quillow
