/*
 * Keeps one entry per interstitial parameter and overwrites its value only with text that reads as
 * a whole number. The constructor makes the entries; ApplyConfig and ApplyParametherFromABTest
 * change them in place and add none. The last call wins, so a cohort's values have to be applied
 * after the document's.
 */
#include "config/ConfigHandler.h"

#include <spdlog/spdlog.h>

#include "config/ConfigManager.h"
#include "platform/MessageText.h"

namespace quillow {

ConfigHandler::ConfigHandler() {
    // A record that no document has changed supplies the starting values.
    const parseJSON builtIn;
    for (const char* name : kInterstitialParamethers) {
        values.push_back(
            {name, ConfigToInt32(builtIn.GetValue(name)).value_or(0), ConfigSource::Default});
    }
}

ConfigHandler::InForce* ConfigHandler::Find(const std::string& paramether) {
    for (InForce& v : values) {
        if (v.name == paramether) {
            return &v;
        }
    }
    return nullptr;
}

int32_t ConfigHandler::Value(const std::string& paramether) const {
    for (const InForce& v : values) {
        if (v.name == paramether) {
            return v.value;
        }
    }
    return 0;
}

void ConfigHandler::ApplyConfig(const parseJSON& config) {
    for (const char* name : kInterstitialParamethers) {
        const std::string text = config.GetValue(name);
        const auto number = ConfigToInt32(text);
        if (!number) {
            spdlog::warn("configuration: {} {} is not a whole number; {} stays in force", name,
                         Quoted(text), Value(name));
            continue;
        }
        // Not checked for null: the constructor made an entry for each name in this list, so
        // values must keep them.
        InForce* v = Find(name);
        v->value = *number;
        v->source = config.SourceOf(name);
        AppendDebug(debugText, "\n" + std::string(name) + ": " + std::to_string(*number));
    }
}

void ConfigHandler::ApplyParametherFromABTest(const std::string& paramether,
                                              const std::string& val) {
    AppendDebug(debugText, "\n\nABTests: " + paramether + " " + val);
    InForce* v = Find(paramether);
    // A name without an entry goes to the diagnostic text and changes nothing.
    if (v == nullptr) {
        return;
    }
    const auto number = ConfigToInt32(val);
    if (!number) {
        spdlog::warn("configuration: the cohort's {} {} is not a whole number; {} stays in force",
                     paramether, Quoted(val), v->value);
        return;
    }
    // The value and its source change together, so the entry tells where its number came from.
    v->value = *number;
    v->source = ConfigSource::Cohort;
}

}  // namespace quillow
