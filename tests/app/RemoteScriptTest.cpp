/*
 * Runs the quillow binary on scripts that serve it a remote configuration document, and checks
 * what the game then has in force. The document arrives by a script command or by the --remote
 * option, and carries settings and A/B cohorts. Some tests parse the JSON dump from standard
 * output; others put expect lines in the script, so the exit status gives the verdict and standard
 * error the reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using nlohmann::json;
using process::RunQuillow;

const std::string kScripts = std::string(QUILLOW_TESTS_DIR) + "/scripts/";

TEST(RemoteScriptTest, AServedDocumentIsInForceAtTheNextStartAndCachedForAnOfflineOne) {
    const auto r = RunQuillow({"script", kScripts + "remote_config.script", "--seed", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(r.out);
    const json& config = dump["remoteConfig"];
    EXPECT_EQ(config["document"], "cache");
    EXPECT_EQ(config["settled"], true);
    EXPECT_EQ(config["inForce"]["interstitials_frequency"]["value"], 240);
    EXPECT_EQ(config["inForce"]["interstitials_first_level_up"]["source"], "cache");
    EXPECT_EQ(config["Paramethers"]["ab_test_new_users"]["source"], "default");
}

TEST(RemoteScriptTest, TheRemoteOptionServesAFileFromTheColdStart) {
    const auto r = RunQuillow({"script", "-", "--remote", kScripts + "remote_config.json"},
                              "expect remoteConfig.document == remote\n"
                              "expect remoteConfig.fetches == 1\n"
                              "expect remoteConfig.inForce.interstitials_frequency.value == 240\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(RemoteScriptTest, ACohortIsJoinedAndReportedOnceThenLeftWhenTheConfigurationDropsIt) {
    const auto r = RunQuillow({"script", kScripts + "ab_test.script", "--seed", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(r.out);
    int joins = 0;
    for (const auto& e : dump["events"]) {
        // rfind with a start of 0 can match only at the very front, so this counts events that
        // begin with the word, whatever text follows it.
        joins += e.get<std::string>().rfind("JoinABTestPanel", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(dump["abTest"]["ABTEST"], "NONE_REFERENCE_GROUP");
    EXPECT_EQ(dump["abTest"]["ABTestCurrentCohort"], 0);
    EXPECT_EQ(dump["abTest"]["versionText"], "v1.0.0");
    EXPECT_EQ(dump["prefs"]["ABTEST"], "NONE_REFERENCE_GROUP");
}

TEST(RemoteScriptTest, ACohortIdWithABidiControlReachesNeitherTheLabelNorAnalyticsNorTheStore) {
    const auto doc = std::filesystem::temp_directory_path() /
                     ("quillow-bidi-" + std::to_string(::getpid()) + ".json");
    std::ofstream(doc) << R"({"ABTests": [{"id": "A\u202Eexe.txt", "CohortWeight": 100},
                                         {"id": "B", "CohortWeight": 0}]})";
    const auto r =
        RunQuillow({"script", "-", "--seed", "5", "--remote", doc.string()}, "frames 2\ndump\n");
    std::filesystem::remove(doc);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("\u202e"), std::string::npos);
    // The same character spelled as its UTF-8 bytes, so the check does not depend on how the
    // compiler encodes the literal above.
    EXPECT_EQ(r.out.find("\xE2\x80\xAE"), std::string::npos);
    const json dump = json::parse(r.out);
    ASSERT_EQ(dump["remoteConfig"]["aBTests"].size(), 1u);
    // All the weight is on the first cohort, so landing in B, with one entry left in the list,
    // shows that the other was dropped before the choice.
    EXPECT_EQ(dump["abTest"]["ABTEST"], "B");
    EXPECT_EQ(dump["abTest"]["versionText"], "v1.0.0B");
}

TEST(RemoteScriptTest, ADocumentThatCannotBeReadIsAUsageOrScriptError) {
    const auto option = RunQuillow({"script", "-", "--remote", kScripts + "no_such_file.json"}, "");
    EXPECT_EQ(option.status, 2);
    EXPECT_NE(option.err.find("--remote"), std::string::npos) << option.err;
    const auto command = RunQuillow({"script", "-"}, "remote /no/such/file.json\n");
    EXPECT_EQ(command.status, 2);
    // Input from a pipe has no file name, so the message must give <stdin> and the line instead.
    EXPECT_NE(command.err.find("<stdin>:1"), std::string::npos) << command.err;
    const auto words = RunQuillow({"script", "-"}, "remote\n");
    EXPECT_EQ(words.status, 2);
}

}  // namespace
}  // namespace quillow
