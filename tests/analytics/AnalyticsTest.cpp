/*
 * Checks which event names reach the two fake analytics services, when the social one is
 * initialized and activated, and how the attribution key is passed on or refused. The start of a
 * world itself sends the version text, so tests that compare whole event lists clear them first,
 * skip the first entry or expect it by name. Time moves only when a test runs frames or sends the
 * host to the background, which makes the expected call counts exact.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/LogCapture.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/SocialAnalytics.h"
#include "helpers/WorldFixture.h"
#include "scenes/AnalyticsScene.h"
#include "scenes/SceneValues.h"

namespace quillow {
namespace {

using Strings = std::vector<std::string>;

// Both accessors look their object up at each call, so they need a loaded world and follow a
// reload.
class AnalyticsTest : public WorldFixture {
  protected:
    AnalyticsManager& manager() { return *AnalyticsManager::In; }
    std::string Version() { return TextOf("PanelSettings/Window/versionText"); }
    // What both services saw after the version event of the start.
    Strings After(const Strings& events) {
        // A missing version event is reported here, and the empty list is then returned as it is,
        // because begin() + 1 on it would be undefined.
        EXPECT_FALSE(events.empty());
        return events.empty() ? Strings{} : Strings(events.begin() + 1, events.end());
    }
};

TEST_F(AnalyticsTest, EveryEventGoesOutByItsNameToBothServicesInOrderWithItsLogLine) {
    // The raw number is cast to the enumeration, so the table also pins its order: an enumerator
    // inserted in the middle would shift the later values and fail their cases. An empty number
    // selects the SendEvent overload without one.
    struct Case {
        int value;  // the enumeration value
        std::optional<int> number;
        std::string wire;
    };
    const std::vector<Case> cases = {
        {0, {}, "LevelUpVideoWatched"},
        {1, {}, "LevelUpGetCoinsWithoutVideo"},
        {2, {}, "OfflineEarningsVideoWatched"},
        {3, 7, "LevelUp7"},
        {3, 12, "LevelUp12"},
        {4, {}, "OfflineEarningsHUDOpen"},
        {5, {}, "VideoBoosterUsedTruckDeliveryTime"},
        {6, {}, "VideoDronCoins"},
        {7, {}, "VideoTotal"},
        {8, {}, "Shared"},
        {9, {}, "SendEmail"},
        {10, {}, "InterstitialShown"},
        {11, {}, "VideoTimeBoostOffline"},
        {12, {}, "ProfitBooster_VideoWatched"},
        {13, {}, "GrowBooster_VideoWatched"},
        {14, {}, "SpeedBooster_VideoWatched"},
        {15, 3, "UpgradeField3"},
        {16, 5, "UpgradeProfit5"},
        {17, 0, "UpgradeWorker0"},
        {18, {}, "GoToWorld2"},
        {19, {}, "GoToWorld3"},
    };
    Load();
    host.Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        // A new capture and cleared lists for each case keep the start's version event and the
        // earlier cases out, so the equalities below mean exactly one event per service and two
        // log lines.
        LogCapture log;
        host.engineAnalytics.events.clear();
        host.socialAnalytics.events.clear();
        const auto e = static_cast<AnalyticsEvent>(c.value);
        // Tests for presence, not for a nonzero value: case 17 carries 0 and has to go out as
        // "UpgradeWorker0", not as a bare "UpgradeWorker".
        if (c.number) {
            manager().SendEvent(e, *c.number);
        } else {
            manager().SendEvent(e);
        }
        EXPECT_EQ(host.engineAnalytics.events, Strings{c.wire});
        EXPECT_EQ(host.socialAnalytics.events, Strings{c.wire});
        EXPECT_EQ(log.Lines(),
                  (Strings{"ANALYTICS:: " + c.wire, "social analytics event " + c.wire}));
    }
}

TEST_F(AnalyticsTest, OtherNameFormsAndTheDebugSwitch) {
    Load();
    host.Frame();
    {
        LogCapture log;
        manager().SendJoinToABTestPanel("B");
        manager().OnClick_SendEvent("OpenedSettings");
        EXPECT_EQ(After(host.engineAnalytics.events),
                  (Strings{"JoinABTestPanelB", "OpenedSettings"}));
        EXPECT_EQ(After(host.socialAnalytics.events), After(host.engineAnalytics.events));
        // Two events went out but only one such line was logged: the A/B panel's event reaches
        // both services without it.
        EXPECT_EQ(log.CountContaining("ANALYTICS:: "), 1u);
        EXPECT_TRUE(log.Has("ANALYTICS:: OpenedSettings"));
    }
    {
        LogCapture log;
        // The switch silences the log line alone; the event after it is still sent.
        manager().debugEvents = false;
        manager().SendEvent(AnalyticsEvent::LevelUp, 7);
        EXPECT_EQ(host.engineAnalytics.events.back(), "LevelUp7");
        EXPECT_EQ(log.CountContaining("ANALYTICS:: "), 0u);
    }
    {
        LogCapture log;
        const size_t before = host.engineAnalytics.events.size();
        // 20 is one past the last value in the table of the test above. Such a value sends
        // nothing, whatever its number, and leaves one line in the log.
        manager().SendEvent(static_cast<AnalyticsEvent>(20), 4);
        EXPECT_EQ(host.engineAnalytics.events.size(), before);
        EXPECT_EQ(log.CountContaining("not one of the game's events"), 1u);
    }
}

TEST_F(AnalyticsTest, TheStartSendsTheVersionTextOnceAndAnUnloadFlushes) {
    Load();
    // Three frames rather than one, so that a version event repeated on each frame would show up
    // as extra entries.
    host.Frames(3);
    ASSERT_FALSE(Version().empty());
    EXPECT_EQ(host.engineAnalytics.events, Strings{Version()});
    EXPECT_EQ(host.socialAnalytics.events, Strings{Version()});
    EXPECT_EQ(host.engineAnalytics.flushes, 0);
    // The count was still zero just before, so the single flush comes from the unload and not from
    // the frames.
    host.engine().UnloadScene();
    EXPECT_EQ(host.engineAnalytics.flushes, 1);
}

TEST_F(AnalyticsTest, EventsBeforeTheSocialServiceHasInitializedReachOnlyTheEngineService) {
    // Keeps the initialization pending until FinishInitialize is called, which lets the test send
    // events in between.
    host.socialAnalytics.holdInitialize = true;
    Load();
    host.Frame();
    EXPECT_EQ(host.socialAnalytics.initializeCalls, 1);
    manager().SendEvent(AnalyticsEvent::VideoTotal);
    EXPECT_EQ(host.engineAnalytics.events, (Strings{Version(), "VideoTotal"}));
    EXPECT_TRUE(host.socialAnalytics.events.empty());
    EXPECT_EQ(host.socialAnalytics.activations, 0);

    host.socialAnalytics.FinishInitialize();
    EXPECT_EQ(host.socialAnalytics.activations, 1);
    manager().SendEvent(AnalyticsEvent::Shared);
    // Neither the version text nor VideoTotal is delivered late: events sent while the social
    // service was pending are dropped for it, not queued.
    EXPECT_EQ(host.socialAnalytics.events, Strings{"Shared"});
}

TEST_F(AnalyticsTest, EveryResumeActivatesTheSocialServiceAndAPauseDoesNot) {
    Load();
    host.Frame();
    EXPECT_EQ(host.socialAnalytics.initializeCalls, 1);
    // The first activation comes from the completed initialization; the later ones come from
    // resumes.
    EXPECT_EQ(host.socialAnalytics.activations, 1);
    host.engine().ApplicationPause(true);
    EXPECT_EQ(host.socialAnalytics.activations, 1);
    host.engine().ApplicationPause(false);
    EXPECT_EQ(host.socialAnalytics.activations, 2);
    // Going to the background and back ends in one resume, so the count rises by one, from 2 to 3,
    // without another initialization.
    host.Background(10.0);
    EXPECT_EQ(host.socialAnalytics.activations, 3);
    EXPECT_EQ(host.socialAnalytics.initializeCalls, 1);
}

TEST_F(AnalyticsTest, AResumeBeforeTheServiceIsUpAsksAgainAndEachCompletionActivates) {
    host.socialAnalytics.holdInitialize = true;
    Load();
    host.Frame();
    host.Background(5.0);
    // One request comes from the start and one from the resume. Both are still pending, so
    // finishing them below gives two activations.
    EXPECT_EQ(host.socialAnalytics.initializeCalls, 2);
    // The completion outlives the scene that asked for it.
    host.engine().UnloadScene();
    host.socialAnalytics.FinishInitialize();
    EXPECT_EQ(host.socialAnalytics.activations, 2);
}

TEST_F(AnalyticsTest, TheAttributionServiceStartsOnceWithTheDeveloperKeyFromTheValuesFile) {
    Load();
    // The extra frames would expose a repeated start, since the whole call list is compared, order
    // included.
    host.Frames(3);
    EXPECT_EQ(host.attributionAnalytics.calls,
              (Strings{"SetDeveloperKey Kq4TmYv8PrW2bLc6HdJx7N", "SetAppId com.quillow.farm",
                       "Initialize Kq4TmYv8PrW2bLc6HdJx7N AttributionAnalytics"}));
}

TEST_F(AnalyticsTest, ABadDeveloperKeyFailsTheLoadNamingTheEntryButNotTheKey) {
    Load();
    // One character short, one character too long with a sign at the end, and the right length
    // with a dash inside: length and character set are each tested alone at least once.
    for (const std::string key :
         {"Kq4TmYv8PrW2bLc6HdJx7", "Kq4TmYv8PrW2bLc6HdJx7N!", "Kq4TmYv8-rW2bLc6HdJx7N"}) {
        SCOPED_TRACE(key);
        // Parsed anew for each key, so the document differs from the real values file in this one
        // entry.
        nlohmann::json doc =
            nlohmann::json::parse(std::ifstream(AnalyticsValuesFile(QUILLOW_SOURCE_DATA_DIR)));
        doc["attribution"]["devKey"]["value"] = key;
        try {
            // Called directly on the loaded scene with a changed document; reaching the next line
            // means that the key was accepted.
            BuildAnalyticsScene(scene(), SceneValues(doc, "analytics.json"));
            ADD_FAILURE() << "the load went on";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("analytics.json: /attribution/devKey"), std::string::npos)
                << message;
            // An error message tends to end up in logs, so it may point to the entry but must not
            // repeat its value.
            EXPECT_EQ(message.find(key), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace quillow
