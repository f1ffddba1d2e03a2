#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillow {

// Parameter values by name, in the order the names were added.
using ParamList = std::vector<std::pair<std::string, std::string>>;

// Where a configuration value came from.
enum class ConfigSource { Default, Cache, Remote, Cohort };
const char* ConfigSourceName(ConfigSource source);

// One A/B test cohort of the configuration document.
struct ABTest {
    std::string id;
    // The cohort's share, in percent, of the players who enter a test.
    float CohortWeight = 0.0f;
    ParamList Paramethers;
};

// The configuration record: the built-in parameter defaults, overwritten by the documents read,
// and the cohorts of the last document that listed any.
class parseJSON {
  public:
    parseJSON();

    // Created with the built-in defaults; names are never added or removed afterwards.
    ParamList Paramethers;
    std::vector<ABTest> aBTests;

    // The value stored under that name; empty for a name that is not a parameter.
    std::string GetValue(const std::string& paramether) const;
    // Replaces the value of an existing name; a name that is not present is ignored.
    void SetParamether(const std::string& paramether, const std::string& val,
                       ConfigSource source = ConfigSource::Default);
    // Where the value of that name came from (Default for an unknown name).
    ConfigSource SourceOf(const std::string& paramether) const;

  private:
    std::vector<ConfigSource> sources_;
};

// The parameters a document may set, in the order they are read.
inline constexpr const char* kRecognisedParamethers[] = {
    "interstitials_frequency", "interstitials_first_time_delay", "interstitials_first_level_up",
    "choose_item_panel_PRO_enabled"};
// The parameters converted to whole numbers when applied.
inline constexpr const char* kInterstitialParamethers[] = {
    "interstitials_frequency", "interstitials_first_time_delay", "interstitials_first_level_up"};

// A whole number: optional blanks around an optional sign and decimal digits, within 32 bits.
std::optional<int32_t> ConfigToInt32(std::string_view text);

// A single-precision number in its shortest decimal form ("33.3", "50").
std::string FloatText(float value);

}  // namespace quillow
