#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"
#include "config/ConfigManager.h"
#include "helpers/BuildKind.h"
#include "helpers/ScratchFolder.h"
#include "platform/RemoteConfigSource.h"

namespace quillow {
namespace {

using nlohmann::json;

constexpr const char* kNames[] = {"interstitials_frequency", "interstitials_first_time_delay",
                                  "interstitials_first_level_up", "choose_item_panel_PRO_enabled"};

// Fills the document up to the served-size cap with an ignored list of zeros, the member that
// costs the JSON reader the most nodes per byte.
std::string PaddedToTheCap(json doc) {
    const size_t bare = doc.dump().size() + std::string(R"(,"padding":[])").size();
    const size_t zeros = (kRemoteConfigMaxBytes - bare) / 2;
    doc["padding"] = json::array();
    for (size_t i = 0; i < zeros; ++i) {
        doc["padding"].push_back(0);
    }
    return doc.dump();
}

// Within every limit and shaped to blow up the diagnostic text and the dump: the most cohorts
// accepted, each with the longest id (in four-byte characters) and the longest values (in
// characters the dump escapes).
std::string LargestAcceptedDocument() {
    json doc;
    const std::string value(ConfigManager::kMaxValueBytes, '"');
    for (const char* name : kNames) {
        doc["DefaultValues"][name] = value;
    }
    std::string idTail;
    for (size_t i = 0; i + 4 < ConfigManager::kMaxCohortIdCharacters; ++i) {
        idTail += "\xF0\x9F\x8C\xBD";  // U+1F33D
    }
    for (size_t i = 0; i < ConfigManager::kMaxCohorts; ++i) {
        json cohort = {{"id", std::to_string(1000 + i) + idTail}, {"CohortWeight", 1}};
        for (const char* name : kNames) {
            cohort["values"][name] = value;
        }
        doc["ABTests"].push_back(cohort);
    }
    return PaddedToTheCap(doc);
}

// Long default values and as many small cohorts as the size cap holds: every cohort once
// repeated every value on the diagnostic text.
std::string ManyCohortsDocument() {
    json doc;
    for (const char* name : kNames) {
        doc["DefaultValues"][name] = std::string(12'000, '9');
    }
    doc["ABTests"] = json::array();
    size_t size = doc.dump().size();
    for (int i = 0; size + 40 < kRemoteConfigMaxBytes; ++i) {
        json cohort = {{"id", "c" + std::to_string(i)}, {"CohortWeight", 0}};
        size += cohort.dump().size() + 1;
        doc["ABTests"].push_back(cohort);
    }
    return doc.dump();
}

struct StartResult {
    int status = -1;
    std::string out;
};

// A cold start served `document`, a restart that reads its cached copy, and a dump; under an
// address-space limit in KiB when one is given (0 for none).
StartResult StartWith(const std::string& document, long limitKiB) {
    ScratchFolder folder;
    const auto doc = folder.path / "doc.json";
    const auto script = folder.path / "start.script";
    std::ofstream(doc, std::ios::binary) << document;
    std::ofstream(script) << "frames 2\nremote offline\nrestart\nframes 2\ndump\n";
    const auto data = folder.path / "data";
    std::string command;
    if (limitKiB > 0) {
        command = "ulimit -v " + std::to_string(limitKiB) + " && ";
    }
    command += "exec '" + std::string(QUILLOW_BINARY) + "' script '" + script.string() +
               "' --seed 4 --data-dir '" + data.string() + "'";
    if (!document.empty()) {
        command += " --remote '" + doc.string() + "'";
    }
    command += " >'" + (folder.path / "out").string() + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    StartResult run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = process::ReadWhole(folder.path / "out");
    return run;
}

TEST(RemoteLimitsScriptTest, TheTestDocumentsAreWithinTheServedSizeCap) {
    for (const std::string& document : {LargestAcceptedDocument(), ManyCohortsDocument()}) {
        EXPECT_LE(document.size(), kRemoteConfigMaxBytes);
        EXPECT_GT(document.size(), kRemoteConfigMaxBytes - 64);
    }
}

// What a document may leave in memory and in a dump stays below the document's own cap, and
// the diagnostic text below its own.
TEST(RemoteLimitsScriptTest, ADocumentWithinEveryLimitLeavesBoundedStateAndDiagnosticText) {
    const struct {
        const char* name;
        std::string document;
        size_t cohorts;
    } cases[] = {
        {"largest accepted", LargestAcceptedDocument(), ConfigManager::kMaxCohorts},
        {"many cohorts", ManyCohortsDocument(), 0},
    };
    for (const auto& c : cases) {
        const StartResult run = StartWith(c.document, 0);
        ASSERT_EQ(run.status, 0) << c.name;
        EXPECT_LT(run.out.size(), 1024u * 1024u) << c.name;
        const json dump = json::parse(run.out);
        const json& remote = dump["remoteConfig"];
        EXPECT_EQ(remote["document"], "cache") << c.name;
        EXPECT_EQ(remote["aBTests"].size(), c.cohorts) << c.name;
        EXPECT_LE(remote.dump().size(), kRemoteConfigMaxBytes) << c.name;
        const std::string debugText = remote["debugText"].get<std::string>();
        EXPECT_LE(debugText.size(), ConfigManager::kMaxDebugTextBytes) << c.name;
        EXPECT_LE(dump["abTest"].dump().size(), 4096u) << c.name;
    }
    const json largest = json::parse(StartWith(cases[0].document, 0).out)["remoteConfig"];
    const std::string text = largest["debugText"].get<std::string>();
    EXPECT_EQ(text.rfind(ConfigManager::kDebugTextCut, 0), 0u) << "this document fills the text";
    const std::string newest = "\nparamether choose_item_panel_PRO_enabled with value: " +
                               std::string(ConfigManager::kMaxValueBytes, '"') + " applied";
    EXPECT_EQ(text.substr(text.size() - newest.size()), newest)
        << "the newest lines are the ones kept";
    EXPECT_EQ(largest["Paramethers"]["interstitials_frequency"]["value"].get<std::string>().size(),
              ConfigManager::kMaxValueBytes);
}

// The smallest address-space limit, in steps of 1 MiB, under which a start with `document`
// succeeds; 0 when none up to 1 GiB does.
long SmallestLimitKiB(const std::string& document) {
    long pass = 1024 * 1024;
    if (StartWith(document, pass).status != 0) {
        return 0;
    }
    long fail = 0;
    while (pass - fail > 1024) {
        const long middle = (fail + pass) / 2 / 1024 * 1024;
        (StartWith(document, middle).status == 0 ? pass : fail) = middle;
    }
    return pass;
}

// Address space, not resident memory: the limit is exact where a peak reading would depend on the
// machine's load.
TEST(RemoteLimitsScriptTest, AStartWithADocumentWithinEveryLimitNeedsAFewMegabytesMore) {
    if (kSanitizedBuild) {
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space";
    }
    const long normal = SmallestLimitKiB("");
    ASSERT_GT(normal, 0);
    constexpr long kMarginKiB = 10 * 1024;
    for (const std::string& document : {LargestAcceptedDocument(), ManyCohortsDocument()}) {
        EXPECT_EQ(StartWith(document, normal + kMarginKiB).status, 0)
            << "a normal start fits in " << normal << " KiB";
    }
}

}  // namespace
}  // namespace quillow
