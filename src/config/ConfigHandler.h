#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/parseJSON.h"
#include "platform/Component.h"

namespace quillow {

class Text;

// Applies configuration values: the interstitial timings in force are held here and nowhere
// else, so whatever reads them reads the one place a cohort or a document changed.
class ConfigHandler : public Behaviour<ConfigHandler> {
  public:
    struct InForce {
        std::string name;
        int32_t value = 0;
        ConfigSource source = ConfigSource::Default;
    };

    ConfigHandler();

    // A diagnostic text label; every step appends to it. Scene data.
    Text* debugText = nullptr;
    // The three interstitial values in force, in the order frequency, first time delay, first
    // level-up; built-in defaults until a configuration is applied.
    std::vector<InForce> values;

    // Applies the record's default values.
    void ApplyConfig(const parseJSON& config);
    // Applies one cohort value.
    void ApplyParametherFromABTest(const std::string& paramether, const std::string& val);
    // The value in force of an interstitial parameter; 0 for any other name.
    int32_t Value(const std::string& paramether) const;

  private:
    InForce* Find(const std::string& paramether);
};

}  // namespace quillow
