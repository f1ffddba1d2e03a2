/*
 * Decides once which cohort a player belongs to, keeps the answer in the preferences and passes
 * the cohort's values to the ConfigHandler. The stored name under kKey steers it all: without one
 * TryJoinToTestGroup makes a draw, with one it looks the cohort up in the configuration.
 * CheckIfABTestTurnedOff compares the same name with the cohorts still listed.
 */
#include "config/ABTestsManager.h"

#include <spdlog/spdlog.h>

#include "analytics/AnalyticsManager.h"
#include "config/ConfigHandler.h"
#include "config/ConfigManager.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace quillow {

// Looked up on first use and then kept. The result can be null, so callers check it.
ConfigHandler* ABTestsManager::Handler() {
    if (configHandler == nullptr) {
        configHandler = gameObject->GetComponent<ConfigHandler>();
    }
    return configHandler;
}

void ABTestsManager::TryJoinToTestGroup(const parseJSON& config) {
    PrefStore& prefs = *platform().prefs;
    if (!prefs.HasKey(kKey)) {
        JoinNewPlayer(config);
        return;
    }
    const std::string stored = prefs.GetString(kKey);
    // The marker means there are no cohort values to apply.
    if (stored == kReferenceGroup) {
        return;
    }
    currentCohort = prefs.GetInt(kCohortKey);
    // A stored cohort that is no longer listed matches nothing: no values are applied, and the
    // stored name stays until CheckIfABTestTurnedOff deals with it.
    for (const ABTest& cohort : config.aBTests) {
        if (cohort.id == stored) {
            ApplyABTestParamethers(cohort.Paramethers, cohort.id);
        }
    }
}

void ABTestsManager::JoinNewPlayer(const parseJSON& config) {
    PrefStore& prefs = *platform().prefs;
    Random& random = *platform().random;
    AppendDebug(debugText, "\ntry join to test group");
    const int32_t p = ConfigToInt32(config.GetValue("ab_test_new_users")).value_or(100);
    const float share = static_cast<float>(p) / 100.0f;
    const float r = random.Value();
    AppendDebug(debugText, "\nrandom number: " + FloatText(r * 100.0f) +
                               "\nchance to be in test group: " + FloatText(share * 100.0f));
    // With ab_test_new_users at 30 the limit is 0.7: a draw of 0.65 goes to the reference group
    // and one of 0.8 joins the test.
    if (r <= 1.0f - share) {
        prefs.SetString(kKey, kReferenceGroup);
        AppendDebug(debugText, "\n reference group selected (no ab tests for this user)");
        return;
    }
    AppendDebug(debugText, "\nconnected to test group ");
    abTests = config.aBTests;
    AppendDebug(debugText, "\ncohorts count: " + std::to_string(abTests.size()));

    // A second draw, apart from the first, which decided only whether the player joins.
    const float x = random.Value() * 100.0f;
    AppendDebug(debugText, "\nrandom cohort number: " + FloatText(x));
    // With weights 40 and 40, a draw of 90 selects nothing and currentCohort keeps its initial 0,
    // so the first cohort takes the remainder.
    if (const auto selected = SelectCohort(abTests, x)) {
        currentCohort = static_cast<int32_t>(*selected);
        AppendDebug(debugText, "\ncohort " + abTests[*selected].id + " selected");
    }
    prefs.SetInt(kCohortKey, currentCohort);
    if (abTests.empty()) {
        // Nobody can join a test that lists no cohorts; the next start draws again.
        return;
    }
    // Guards the index used below; the list is not empty here, so 0 is valid.
    if (currentCohort < 0 || static_cast<size_t>(currentCohort) >= abTests.size()) {
        currentCohort = 0;
        prefs.SetInt(kCohortKey, currentCohort);
    }
    const ABTest& chosen = abTests[static_cast<size_t>(currentCohort)];
    if (AnalyticsManager* analytics = AnalyticsManager::In) {
        analytics->SendJoinToABTestPanel(chosen.id);
    }
    AppendDebug(debugText, "\nevent JoinABTestPanel sent for cohort " + chosen.id);
    // Later runs find the cohort by this name, so a document that reorders its cohorts does not
    // move the player.
    SaveABTest(chosen.id);
    ApplyABTestParamethers(chosen.Paramethers, chosen.id);
}

std::optional<size_t> ABTestsManager::SelectCohort(const std::vector<ABTest>& cohorts, float x) {
    float before = 0.0f;
    for (size_t i = 0; i < cohorts.size(); ++i) {
        const float sum = before + cohorts[i].CohortWeight;
        // Weights 50, 30 and 20 give sums 50, 80 and 100: x = 50 selects index 0, 50.5 selects 1
        // and 100 selects 2. The first cohort has no lower bound, so that x = 0 is covered. A
        // later cohort of weight 0 has an empty range and is not drawn.
        if (i == 0 ? x <= sum : before < x && x <= sum) {
            return i;
        }
        before = sum;
    }
    return std::nullopt;
}

void ABTestsManager::SaveABTest(const std::string& testName) {
    platform().prefs->SetString(kKey, testName);
    AppendDebug(debugText, "\n" + testName + " abTest saved");
}

void ABTestsManager::ApplyABTestParamethers(const ParamList& paramethers,
                                            const std::string& cohortName) {
    if (versionText != nullptr) {
        versionText->text += cohortName;
    }
    ConfigHandler* handler = Handler();
    for (const auto& [name, value] : paramethers) {
        if (handler != nullptr) {
            handler->ApplyParametherFromABTest(name, value);
        }
        AppendDebug(debugText, "\nparamether " + name + " with value: " + value + " applied");
    }
}

void ABTestsManager::CheckIfABTestTurnedOff(const std::vector<std::string>& currTestNames) {
    AppendDebug(debugText, "\ncheck if ab test turned off");
    PrefStore& prefs = *platform().prefs;
    const std::string stored = prefs.HasKey(kKey) ? prefs.GetString(kKey) : std::string();
    // Not placed yet, so there is nothing to turn off.
    if (stored.empty()) {
        return;
    }
    for (const std::string& name : currTestNames) {
        if (name == stored) {
            AppendDebug(debugText, "\ncurrent abTest TURN ON");
            return;
        }
    }
    // A player in the reference group gets here too, as no cohort may carry the marker; for them
    // the defaults are applied again and the same marker is stored.
    AppendDebug(debugText, "\ncurrent abTest TURN OFF");
    if (auto* manager = gameObject->GetComponent<ConfigManager>(); manager != nullptr) {
        if (ConfigHandler* handler = Handler()) {
            // Puts the record's defaults over the values the cohort had set.
            handler->ApplyConfig(manager->Config);
        }
    }
    prefs.SetString(kKey, kReferenceGroup);
    AppendDebug(debugText, "\n move user to default config (reference group)");
}

}  // namespace quillow
