#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/parseJSON.h"
#include "platform/Component.h"

namespace quillow {

class ConfigHandler;
class Text;

// Places a new player once and for good, either in the reference group or in
// one cohort of the configuration's A/B test, stores the choice and reports it;
// on later runs it applies the stored cohort's values again, and moves the
// player back to the defaults when the configuration stops listing that cohort.
class ABTestsManager : public Behaviour<ABTestsManager> {
  public:
    // Stored under kKey for a player in no test; never a cohort's id.
    static constexpr const char* kReferenceGroup = "NONE_REFERENCE_GROUP";
    static constexpr const char* kKey = "ABTEST";
    static constexpr const char* kCohortKey = "ABTestCurrentCohort";

    // A diagnostic text label; every step appends to it. Scene data.
    Text* debugText = nullptr;
    // The version label; the joined cohort's name is appended to it.
    Text* versionText = nullptr;
    // The cohort list used for the draw.
    std::vector<ABTest> abTests;
    ConfigHandler* configHandler = nullptr;
    // Index of the chosen cohort in the cohort list.
    int32_t currentCohort = 0;

    // Places a new player, or applies the stored cohort's values again for a
    // placed one. Needs a processed configuration document.
    void TryJoinToTestGroup(const parseJSON& config);
    // Moves a player whose cohort is not among `currTestNames` to the reference
    // group.
    void CheckIfABTestTurnedOff(const std::vector<std::string>& currTestNames);
    void SaveABTest(const std::string& testName);
    void ApplyABTestParamethers(const ParamList& paramethers, const std::string& cohortName);

    // The cohort a draw x (0 to 100) selects: the first whose running sum of
    // weights reaches x and whose predecessor's sum lies below it; none when x
    // lies above every sum.
    static std::optional<size_t> SelectCohort(const std::vector<ABTest>& cohorts, float x);

  private:
    ConfigHandler* Handler();
    void JoinNewPlayer(const parseJSON& config);
};

}  // namespace quillow
