/*
 * Tests the rules around fetching the remote configuration without any network: which addresses
 * may be fetched, how the time limit is bounded, how large a document may be, and how the settings
 * are read from the game data. A second group checks which addresses may be opened outside the
 * game and how a store address becomes a web page.
 */
#include "platform/RemoteConfigSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "helpers/ScratchFolder.h"
#include "platform/Addresses.h"

namespace quillow {
namespace {

TEST(RemoteConfigSourceTest, OnlyHttpsAddressesAreFetched) {
    const std::pair<const char*, bool> cases[] = {
        {"https://config.quillow.example/v1/remote-config.json", true},
        {"", false},
        {"http://config.quillow.example/v1/remote-config.json", false},
        {"HTTPS://config.quillow.example/", false},
        {" https://config.quillow.example/", false},
        {"file:///data/scenes/config.json", false},
        {"data:application/json,{}", false},
        {"blob:https://config.quillow.example/1", false},
        {"javascript:fetch('https://x')", false},
        {"//config.quillow.example/c.json", false},
    };
    for (const auto& [url, fetched] : cases) {
        const auto refusal = RemoteConfigRefusal(url);
        EXPECT_EQ(!refusal.has_value(), fetched) << url;
        // Searching for an empty text succeeds in any string, so the check would prove nothing for
        // the empty address.
        if (refusal && *url != '\0') {
            EXPECT_NE(refusal->find(url), std::string::npos) << "the reason names the address";
        }
    }
}

// Seconds go in and milliseconds come out, bounded to 500 and 120000. Zero and negative limits
// land on the lower bound.
TEST(RemoteConfigSourceTest, TheTimeLimitIsHeldToHalfASecondUpToTwoMinutes) {
    EXPECT_EQ(RemoteConfigTimeoutMs(8.0), 8000);
    EXPECT_EQ(RemoteConfigTimeoutMs(0.0), 500);
    EXPECT_EQ(RemoteConfigTimeoutMs(-3.0), 500);
    EXPECT_EQ(RemoteConfigTimeoutMs(1e9), 120000);
}

TEST(RemoteConfigSourceTest, ADocumentOverTheSizeCapIsRefusedAndOneAtTheCapKept) {
    // The cap itself is still allowed. The document is only spaces, so this step judges size and
    // leaves the JSON unread.
    const auto atCap = RemoteConfigReceived(std::string(kRemoteConfigMaxBytes, ' '));
    EXPECT_TRUE(atCap.ok);
    EXPECT_EQ(atCap.document.size(), kRemoteConfigMaxBytes);
    const auto over = RemoteConfigReceived(std::string(kRemoteConfigMaxBytes + 1, ' '));
    EXPECT_FALSE(over.ok);
    // A refused document is not handed on, not even in part.
    EXPECT_TRUE(over.document.empty());
    EXPECT_EQ(over.error, RemoteConfigTooLarge());
    EXPECT_NE(over.error.find(std::to_string(kRemoteConfigMaxBytes)), std::string::npos);
}

TEST(RemoteConfigSourceTest, SettingsComeFromTheGameDataAndBadOnesAreNamed) {
    RemoteConfigSettings settings;
    // Reads the settings in the project's data folder, so a bad edit there fails this test.
    const auto error = LoadRemoteConfigSettings(QUILLOW_TESTS_DIR "/../data", &settings);
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_FALSE(RemoteConfigRefusal(settings.url).has_value()) << settings.url;
    // Equal only while the configured limit lies within the bounds; outside them
    // RemoteConfigTimeoutMs would return the bound instead.
    EXPECT_EQ(RemoteConfigTimeoutMs(settings.timeoutSeconds),
              static_cast<long>(settings.timeoutSeconds * 1000.0));

    ScratchFolder dir;
    std::filesystem::create_directories(dir.path / "scenes");
    // In turn: an address that is a number, a limit of zero, a missing limit, a list in place of
    // an object, and JSON that breaks off.
    for (const char* text :
         {R"({"remote": {"url": {"value": 3}, "timeoutSeconds": {"value": 8}}})",
          R"({"remote": {"url": {"value": "https://x"}, "timeoutSeconds": {"value": 0}}})",
          R"({"remote": {"url": {"value": "https://x"}}})", "[1, 2]", "{"}) {
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before it is loaded.
        std::ofstream(dir.path / "scenes" / "config.json", std::ios::trunc) << text;
        // A fresh object each round, so an address found in it can only come from the file just
        // read. Two of the files hold a valid address beside the bad limit, and it must not be
        // kept.
        RemoteConfigSettings bad;
        const auto badError = LoadRemoteConfigSettings(dir.path, &bad);
        ASSERT_TRUE(badError.has_value()) << text;
        EXPECT_NE(badError->find("config.json"), std::string::npos) << *badError;
        EXPECT_TRUE(bad.url.empty()) << "nothing is taken from a bad file: " << text;
    }
}

TEST(AddressesTest, OnlyMailAndWebAddressesAreOpenable) {
    // Plain http passes here, unlike for the configuration. The market address is refused as it
    // stands and goes through StoreWebPage below.
    const std::pair<const char*, bool> cases[] = {
        {"mailto:help@quillow.example?subject=Hi", true},
        {"https://play.google.com/store/apps/details?id=com.quillow.farm", true},
        {"http://example.com/", true},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"file:///etc/passwd", false},
        {"market://details?id=com.quillow.farm", false},
        {"blob:https://example.com/x", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const auto& [url, openable] : cases) {
        EXPECT_EQ(OpenableAddress(url), openable) << url;
    }
    EXPECT_EQ(StoreWebPage("market://details?id=com.quillow.farm"),
              "https://play.google.com/store/apps/details?id=com.quillow.farm");
    // Anything after the id gives an empty result instead of a page for the part that could be
    // read.
    EXPECT_EQ(StoreWebPage("market://details?id=a&b=javascript:x"), "");
    EXPECT_EQ(StoreWebPage("javascript:alert(1)"), "");
}

}  // namespace
}  // namespace quillow
