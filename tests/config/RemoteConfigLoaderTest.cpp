/*
 * Starts the world scene with the server and the cache file in various states and checks which
 * document takes effect. A usable served document comes first, then the cached copy, then the
 * built-in values. Both sources are prepared before Start, and the frames that follow carry the
 * fetch to its end, when settled becomes true. The loader's documentSource names the winner for
 * the whole start, while each handler value carries a source of its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "config/ConfigFixture.h"

namespace quillow {
namespace {

const char* kServed = R"({"DefaultValues": {"interstitials_frequency": 240,
    "interstitials_first_level_up": 5}})";
// The frequency is 180 here, 240 in the served document and 300 built in, so the number alone
// shows which one was applied.
const char* kCached = R"({"DefaultValues": {"interstitials_frequency": 180}})";

class RemoteConfigLoaderTest : public ConfigWorldFixture {};

TEST_F(RemoteConfigLoaderTest, AServedDocumentIsAppliedAndCachedWhole) {
    host.remoteConfig.document = kServed;
    Start();
    host.Frame();
    EXPECT_TRUE(loader().settled);
    EXPECT_EQ(loader().documentSource, ConfigSource::Remote);
    EXPECT_EQ(host.remoteConfig.fetches, 1);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 240);
    EXPECT_EQ(handler().values[0].source, ConfigSource::Remote);
    // The served document does not name this setting, so its value and source stay built in even
    // though the document as a whole came from the server.
    EXPECT_EQ(handler().Value("interstitials_first_time_delay"), 120);
    EXPECT_EQ(handler().values[1].source, ConfigSource::Default);
    // The file holds the served text byte for byte, line break included, and not a rewritten form
    // of the parsed record.
    EXPECT_EQ(ReadCache(), kServed);
    EXPECT_NE(debugText().find("\nconfig saved to file\ninterstitials_frequency: 240"),
              std::string::npos)
        << debugText();
}

TEST_F(RemoteConfigLoaderTest, TheFrameLoopRunsOnWhileTheServerIsSlow) {
    host.remoteConfig.document = kServed;
    host.remoteConfig.latencyPolls = 30;
    Start();
    // Start has already run one frame, so 21 have passed here, fewer than the 30 polls the answer
    // takes. After the next 20 there have been 41.
    host.Frames(20);
    EXPECT_FALSE(loader().settled);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 300) << "built-in until it arrives";
    host.Frames(20);
    EXPECT_TRUE(loader().settled);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 240);
}

TEST_F(RemoteConfigLoaderTest, WithoutTheServerTheCachedCopyIsUsed) {
    WriteCache(kCached);
    Start();
    host.Frame();
    EXPECT_EQ(loader().documentSource, ConfigSource::Cache);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 180);
    EXPECT_EQ(handler().values[0].source, ConfigSource::Cache);
    EXPECT_EQ(manager().Config.SourceOf("interstitials_frequency"), ConfigSource::Cache);
    // The fetch error is kept although the cache supplied a document, so an error does not mean
    // that the start fell back to built-in values.
    EXPECT_EQ(loader().fetchError, host.remoteConfig.failure);
    EXPECT_NE(debugText().find("\nconfig loaded from file"), std::string::npos);
    EXPECT_EQ(ReadCache(), kCached);
}

TEST_F(RemoteConfigLoaderTest, ADamagedCacheLeavesTheBuiltInValuesAndIsReplacedByTheNextDocument) {
    // Cut off in the middle of a number, as an interrupted write might leave it.
    WriteCache("{\"DefaultValues\": {\"interstitials_frequency\": 1");
    Start();
    host.Frame();
    EXPECT_TRUE(loader().settled);
    EXPECT_EQ(loader().documentSource, ConfigSource::Default);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 300);
    EXPECT_EQ(debugText().find("config loaded from file"), std::string::npos);

    host.remoteConfig.document = kServed;
    Restart();
    host.Frame();
    EXPECT_EQ(loader().documentSource, ConfigSource::Remote);
    EXPECT_EQ(ReadCache(), kServed);
}

TEST_F(RemoteConfigLoaderTest, ABadServedDocumentNeverReplacesTheCache) {
    WriteCache(kCached);
    host.remoteConfig.document = "<html>captive portal</html>";
    Start();
    host.Frame();
    EXPECT_EQ(loader().documentSource, ConfigSource::Cache);
    // The fetch itself delivered text, so the error comes from the rejection and is not the host's
    // failure message.
    EXPECT_EQ(loader().fetchError, "the served document was rejected");
    EXPECT_EQ(handler().Value("interstitials_frequency"), 180);
    EXPECT_EQ(ReadCache(), kCached);
}

TEST_F(RemoteConfigLoaderTest, ADeepDocumentIsNeverCachedAndADeepCacheNeverStopsAStart) {
    // 65,000 brackets each way stand where the cohort's id belongs, inside an otherwise
    // well-formed document.
    const std::string deep = R"({"ABTests": [{"id": )" + std::string(65'000, '[') +
                             std::string(65'000, ']') + R"(, "CohortWeight": 50}]})";
    WriteCache(kCached);
    host.remoteConfig.document = deep;
    Start();
    host.Frame();
    EXPECT_EQ(loader().documentSource, ConfigSource::Cache);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 180);
    EXPECT_EQ(ReadCache(), kCached);

    // A deep cache left by an earlier version: the game starts on the built-in values.
    WriteCache(deep);
    // With no document the server fails, which forces the start to read the deep cache file.
    host.remoteConfig.document.reset();
    Restart();
    host.Frame();
    EXPECT_TRUE(loader().settled);
    EXPECT_EQ(loader().documentSource, ConfigSource::Default);
    EXPECT_EQ(handler().Value("interstitials_frequency"), 300);
}

TEST_F(RemoteConfigLoaderTest, NoServerAndNoCacheAppendsNothingAndKeepsTheBuiltInValues) {
    Start();
    host.Frame();
    EXPECT_TRUE(loader().settled);
    EXPECT_EQ(loader().documentSource, ConfigSource::Default);
    // Exact emptiness matters: neither a missing server nor a missing file may leave a line in the
    // diagnostic text, and no cache file is made from the built-in values.
    EXPECT_EQ(debugText(), "");
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

}  // namespace
}  // namespace quillow
