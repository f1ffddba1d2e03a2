/*
 * Starts the world scene against scripted remote documents and checks which cohort a player lands
 * in, what the store, the analytics and the version label then show, and which value the handler
 * serves. A fixture test sets the document, calls Start or Restart, runs one more frame and then
 * reads the results. The store outlives a Restart, so a later run meets the cohort an earlier one
 * wrote. Two tests skip the document fetch and call TryJoinToTestGroup with a config of their own;
 * the cohort selection and the reserved name are tested with no scene at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/LogCapture.h"
#include "config/ABTestsManager.h"
#include "config/ConfigFixture.h"

namespace quillow {
namespace {

// Cohort A takes every player drawn into the test.
const char* kOnlyA = R"({"DefaultValues": {"interstitials_frequency": 250},
  "ABTests": [{"id": "A", "CohortWeight": 100, "values": {"interstitials_frequency": 200,
                                                         "interstitials_first_level_up": 6}},
              {"id": "B", "CohortWeight": 0, "values": {"interstitials_frequency": 400}}]})";
// Forms a before and after pair with kWithB: the default of 250 is the same in both, so a value of
// 400 can come only from cohort B.
const char* kWithoutB = R"({"DefaultValues": {"interstitials_frequency": 250},
  "ABTests": [{"id": "A", "CohortWeight": 100, "values": {"interstitials_frequency": 200}}]})";
const char* kWithB = R"({"DefaultValues": {"interstitials_frequency": 250},
  "ABTests": [{"id": "A", "CohortWeight": 50, "values": {"interstitials_frequency": 200}},
              {"id": "B", "CohortWeight": 50, "values": {"interstitials_frequency": 400}}]})";

class ABTestsManagerTest : public ConfigWorldFixture {
  protected:
    // Looked up again on each call, because Restart replaces the scene and a kept reference would
    // point into the old one.
    ABTestsManager& abTests() { return *ConfigObject().GetComponent<ABTestsManager>(); }
    std::string Stored() { return host.prefs().GetString(ABTestsManager::kKey); }
    std::string Version() { return TextOfVersion(); }
    std::string TextOfVersion() {
        return host.engine()
            .scene()
            ->Find("PanelSettings/Window/versionText")
            ->GetComponent<Text>()
            ->text;
    }
    // rfind with position 0 matches only at the start of the string, so "JoinABTestPanelA" counts
    // and "v1.0.0" does not.
    int JoinEvents() {
        int n = 0;
        for (const auto& e : host.engineAnalytics.events) {
            n += e.rfind("JoinABTestPanel", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    // Writes both the name and the index, as a finished join would leave them; 1 is B's place in
    // kWithB. It has to run before the start that should find the player already placed.
    void PlaceInB() {
        host.prefs().SetString(ABTestsManager::kKey, "B");
        host.prefs().SetInt(ABTestsManager::kCohortKey, 1);
    }
};

TEST_F(ABTestsManagerTest, ANewPlayerIsPlacedOnceReportedOnceAndGetsTheCohortsValuesEveryRun) {
    LogCapture log;
    host.remoteConfig.document = kOnlyA;
    Start();
    host.Frame();
    EXPECT_EQ(Stored(), "A");
    // The fallback of -1 separates a stored index 0 from a key that was not written.
    EXPECT_EQ(host.prefs().GetInt(ABTestsManager::kCohortKey, -1), 0);
    // The start's version event comes first.
    const std::vector<std::string> sent{"v1.0.0", "JoinABTestPanelA"};
    EXPECT_EQ(host.engineAnalytics.events, sent);
    EXPECT_EQ(host.socialAnalytics.events, sent);
    EXPECT_EQ(log.CountContaining("ANALYTICS:: JoinABTestPanel"), 0u) << "the join is not echoed";
    EXPECT_EQ(log.CountContaining("ANALYTICS:: v1.0.0"), 1u);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 200);
    EXPECT_EQ(handler().values[0].source, ConfigSource::Cohort);
    // The document's defaults do not name this setting, so 6 shows that a cohort can set a value
    // the defaults leave alone; the built-in value is 3.
    EXPECT_EQ(handler().Value("interstitials_first_level_up"), 6);
    EXPECT_EQ(Version(), "v1.0.0A");

    for (int run = 0; run < 3; ++run) {
        Restart();
        host.Frame();
        EXPECT_EQ(Stored(), "A");
        EXPECT_EQ(handler().Value("interstitials_frequency"), 200);
        EXPECT_EQ(Version(), "v1.0.0A") << "the label is rebuilt with each scene";
    }
    // Emptied so that the count below covers the next run alone and not the join of the first
    // start.
    host.engineAnalytics.events.clear();
    EXPECT_EQ(JoinEvents(), 0);
    Restart();
    host.Frame();
    EXPECT_EQ(JoinEvents(), 0) << "a placed player is never reported again";
}

TEST_F(ABTestsManagerTest, APlayerWhoseCohortIsRemovedGoesBackToTheDefaultsForGood) {
    PlaceInB();
    host.remoteConfig.document = kWithoutB;
    Start();
    host.Frame();
    // B is stored but the document lists A alone, so the player moves to the reference group. The
    // 250 comes from the document's defaults with source Remote, and the label loses its cohort
    // letter.
    EXPECT_EQ(Stored(), ABTestsManager::kReferenceGroup);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 250);
    EXPECT_EQ(handler().values[0].source, ConfigSource::Remote);
    EXPECT_EQ(Version(), "v1.0.0");
    EXPECT_NE(debugText().find("\ncurrent abTest TURN OFF"), std::string::npos);
    EXPECT_NE(debugText().find("\n move user to default config (reference group)"),
              std::string::npos);

    // B is listed again with its old values. A player who was merely unplaced would be drawn here
    // and reported; the stored reference group prevents both.
    host.remoteConfig.document = kWithB;
    Restart();
    host.Frame();
    EXPECT_EQ(Stored(), ABTestsManager::kReferenceGroup) << "the reference group is never left";
    EXPECT_EQ(handler().Value("interstitials_frequency"), 250);
    EXPECT_EQ(JoinEvents(), 0);
}

TEST_F(ABTestsManagerTest, AListedCohortStaysOnAndIsAppliedAgain) {
    PlaceInB();
    host.remoteConfig.document = kWithB;
    Start();
    host.Frame();
    EXPECT_EQ(Stored(), "B");
    EXPECT_EQ(abTests().currentCohort, 1);
    // The document's default of 250 is applied too, so 400 also shows that the cohort's value wins
    // over it.
    EXPECT_EQ(handler().Value("interstitials_frequency"), 400);
    EXPECT_EQ(Version(), "v1.0.0B");
    EXPECT_NE(debugText().find("\ncurrent abTest TURN ON"), std::string::npos);
    EXPECT_NE(debugText().find("\nparamether interstitials_frequency with value: 400 applied"),
              std::string::npos);
}

TEST_F(ABTestsManagerTest, WithoutAnyDocumentAPlacedPlayerKeepsTheirCohort) {
    PlaceInB();
    Start();
    host.Frame();
    // Without this check the test could pass simply because the start had not yet reached its
    // cohort decision.
    EXPECT_TRUE(loader().settled);
    EXPECT_EQ(Stored(), "B") << "no configuration at all says nothing about the cohorts";
}

// A mend: each start reads one fresh document, so a document that lists no cohorts, or none
// usable, must say nothing about the tests; one that lists cohorts without B still ends B.
TEST_F(ABTestsManagerTest, ADocumentThatListsNoCohortsMovesNobodyToTheReferenceGroup) {
    // Three ways to end with an empty cohort list: no ABTests member, an empty array, and one
    // entry that is skipped for its empty id.
    for (const char* document : {R"({"DefaultValues": {"interstitials_frequency": 250}})",
                                 R"({"DefaultValues": {}, "ABTests": []})",
                                 R"({"ABTests": [{"id": "", "CohortWeight": 50}]})"}) {
        PlaceInB();
        host.remoteConfig.document = document;
        Restart();
        host.Frame();
        EXPECT_EQ(Stored(), "B") << document;
        EXPECT_EQ(debugText().find("TURN OFF"), std::string::npos) << document;
    }
    // The same stored player now meets a list that is usable but lacks B, which shows that the
    // rounds above did not pass because the removal check was idle.
    host.remoteConfig.document = kWithoutB;
    Restart();
    host.Frame();
    EXPECT_EQ(Stored(), ABTestsManager::kReferenceGroup);
}

TEST_F(ABTestsManagerTest, ACohortListThatIsEmptyJoinsNobodyAndTheNextStartDrawsAgain) {
    host.remoteConfig.document = R"({"DefaultValues": {"interstitials_frequency": 250}})";
    Start();
    host.Frame();
    EXPECT_FALSE(host.prefs().HasKey(ABTestsManager::kKey));
    // The index is written as 0 although no name is stored, so an index of 0 alone does not mean
    // that the first cohort was joined. The missing name is what lets the next start draw again.
    EXPECT_EQ(host.prefs().GetInt(ABTestsManager::kCohortKey, -1), 0);
    EXPECT_EQ(JoinEvents(), 0);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 250);

    host.remoteConfig.document = kOnlyA;
    Restart();
    host.Frame();
    EXPECT_EQ(Stored(), "A");
    EXPECT_EQ(JoinEvents(), 1);
}

TEST_F(ABTestsManagerTest, WhenNoNewPlayersEnterATestEveryoneGoesToTheReferenceGroup) {
    Start();
    host.Frame();
    parseJSON config;
    ASSERT_TRUE(manager().Processjson(kOnlyA));
    config = manager().Config;
    // Set on a copy of the record, because a document that gives this setting as the number 0
    // leaves it at its default of 100.
    config.SetParamether("ab_test_new_users", "0");
    for (int player = 0; player < 50; ++player) {
        // An empty store makes each pass a new player; otherwise the later passes would find the
        // group stored by the first.
        host.prefs().DeleteAll();
        abTests().TryJoinToTestGroup(config);
        ASSERT_EQ(Stored(), ABTestsManager::kReferenceGroup);
    }
    EXPECT_EQ(JoinEvents(), 0);
    EXPECT_NE(debugText().find("\nchance to be in test group: 0"), std::string::npos);
}

TEST_F(ABTestsManagerTest, CohortsAreDrawnByTheirWeights) {
    Start();
    host.Frame();
    struct Case {
        const char* document;
        int lowA;
        int highA;  // players of 1000 in cohort A
    };
    // The bounds leave room for chance around the expected count. Equal halves expect 500. Two
    // weights of 30 expect 700, since A gets its own 30 in 100 plus the 40 that match nobody.
    // Weights of 10 and 90 expect 100.
    const std::vector<Case> cases{
        {R"({"ABTests": [{"id": "A", "CohortWeight": 50}, {"id": "B", "CohortWeight": 50}]})", 440,
         560},
        // Draws above 60 match no cohort and join the first.
        {R"({"ABTests": [{"id": "A", "CohortWeight": 30}, {"id": "B", "CohortWeight": 30}]})", 640,
         760},
        {R"({"ABTests": [{"id": "A", "CohortWeight": 10}, {"id": "B", "CohortWeight": 90}]})", 60,
         140},
    };
    for (const Case& c : cases) {
        // A new manager for each case, because a manager keeps its earlier cohort list when a
        // document brings none.
        ConfigManager fresh;
        ASSERT_TRUE(fresh.Processjson(c.document));
        int inA = 0;
        for (int player = 0; player < 1000; ++player) {
            host.prefs().DeleteAll();
            // The index in memory is cleared along with the store, so that no player starts from
            // the previous one's result.
            abTests().currentCohort = 0;
            abTests().TryJoinToTestGroup(fresh.Config);
            inA += Stored() == "A" ? 1 : 0;
        }
        EXPECT_GE(inA, c.lowA) << c.document;
        EXPECT_LE(inA, c.highA) << c.document;
    }
}

TEST(ABTestsSelectTest, ADrawFallsToTheFirstCohortWhoseRunningSumReachesIt) {
    const std::vector<ABTest> halves{{"A", 50.0f, {}}, {"B", 50.0f, {}}};
    const std::vector<ABTest> thirties{{"A", 30.0f, {}}, {"B", 30.0f, {}}};
    const std::vector<ABTest> zeroFirst{{"A", 0.0f, {}}, {"B", 100.0f, {}}};
    struct Case {
        const std::vector<ABTest>* cohorts;
        float x;
        std::optional<size_t> expected;
    };
    // The sum is compared inclusively. For halves the sums are 50 and 100, so 50 still selects A
    // and 50.001 selects B. For thirties they are 30 and 60, so 61 selects none. With zeroFirst a
    // draw of exactly 0 selects A despite its zero weight, because 0 already reaches the first
    // sum.
    const std::vector<Case> cases{
        {&halves, 0.0f, 0},    {&halves, 50.0f, 0},   {&halves, 50.001f, 1},
        {&halves, 100.0f, 1},  {&thirties, 60.0f, 1}, {&thirties, 61.0f, std::nullopt},
        {&zeroFirst, 0.0f, 0}, {&zeroFirst, 0.5f, 1}, {&thirties, 30.0f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ABTestsManager::SelectCohort(*c.cohorts, c.x), c.expected) << c.x;
    }
}

TEST(ABTestsDocumentTest, ACohortCannotTakeTheNameOfTheReferenceGroup) {
    ConfigManager manager;
    ASSERT_TRUE(manager.Processjson(R"({"ABTests": [
        {"id": "NONE_REFERENCE_GROUP", "CohortWeight": 50}, {"id": "B", "CohortWeight": 50}]})"));
    // The entry with the reserved name is dropped and B moves up to index 0: a cohort index counts
    // the kept cohorts, not the entries written in the document.
    ASSERT_EQ(manager.Config.aBTests.size(), 1u);
    EXPECT_EQ(manager.Config.aBTests[0].id, "B");
}

}  // namespace
}  // namespace quillow
