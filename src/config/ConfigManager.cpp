/*
 * Turns the text of a configuration document into the record in Config and keeps a copy of such
 * text in a cache file. Processjson first judges the document as a whole and leaves Config alone
 * if it fails; after that, unusable members are logged and skipped one by one. LoadConfigFromFile
 * sends the cached text through the same checks. CheckIfABTestsTurnedOff reads the cohorts in
 * Config, so a document must have been processed before it is called.
 */
#include "config/ConfigManager.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/ABTestsManager.h"
#include "core/NumberSystem.h"
#include "platform/GameObject.h"
#include "platform/JsonDepth.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

using nlohmann::json;

// The text form of a scalar: a string unchanged, an integer in decimal, a real in the general
// decimal form, a boolean as "True" or "False"; nullopt for null, objects and arrays.
std::optional<std::string> ScalarText(const json& value) {
    switch (value.type()) {
        case json::value_t::string:
            return value.get<std::string>();
        case json::value_t::boolean:
            return value.get<bool>() ? "True" : "False";
        case json::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
        // The parser stores a whole number without a minus sign as unsigned, so 30 arrives here
        // and -1 in the case above.
        case json::value_t::number_unsigned:
            return std::to_string(value.get<uint64_t>());
        case json::value_t::number_float:
            return NumberSystem::GeneralFormat(value.get<double>());
        default:
            return std::nullopt;
    }
}

// A value as a log line shows it: its JSON text with every control character escaped (the text
// form escapes only those below U+0020), cut short so that a huge value never floods the log.
std::string Shown(const json& value) {
    constexpr size_t kShownBytes = 80;
    // The replace handler substitutes bytes that are not valid UTF-8, where the default one would
    // throw in the middle of logging.
    const std::string dumped = value.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string text;
    size_t i = 0;
    for (; i < dumped.size() && text.size() < kShownBytes; ++i) {
        const auto byte = static_cast<unsigned char>(dumped[i]);
        // Zero at the end of the text, so a closing 0xC2 does not pass for the start of a control
        // character.
        const auto next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
        if (byte == 0x7F) {
            text += "\\u007f";
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // These controls take two bytes in UTF-8: 0xC2 0x85 is U+0085, so the halves of the
            // second byte give the digits 8 and 5. The second byte is then skipped.
            constexpr const char* kHex = "0123456789abcdef";
            text += "\\u00";
            text += kHex[next >> 4];
            text += kHex[next & 0xF];
            ++i;
        } else {
            text += dumped[i];
        }
    }
    // Never cut in the middle of a character.
    while (!text.empty() && i < dumped.size() &&
           (static_cast<unsigned char>(dumped[i]) & 0xC0) == 0x80) {
        // While the next byte is a continuation byte, the cut lies inside a character. With two
        // bytes of a three-byte character copied, two steps remove both and leave i on its first
        // byte.
        text.pop_back();
        --i;
    }
    if (i < dumped.size()) {
        text += "... (" + std::to_string(dumped.size()) + " bytes)";
    }
    return text;
}

// Why a cohort's name cannot be used, or nullopt when it can. The name goes into analytics event
// names, the stored cohort, the version label and log lines, so it stays one short line of text.
std::optional<std::string> CohortIdFault(const std::string& id) {
    // Each text returned here completes the log sentence "it ...", so a new one has to start with
    // a verb.
    if (id.empty()) {
        return "is empty";
    }
    // Stored under the same key, such a name would read back as a player in no test.
    if (id == ABTestsManager::kReferenceGroup) {
        return "is the reference group's marker";
    }
    size_t characters = 0;
    for (size_t i = 0; i < id.size(); ++i) {
        const auto byte = static_cast<unsigned char>(id[i]);
        // C0 controls and DEL, and the C1 controls U+0080 to U+009F (0xC2 0x80 to 0xC2 0x9F).
        const bool c1 = byte == 0xC2 && i + 1 < id.size() &&
                        static_cast<unsigned char>(id[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(id[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            return "holds a control character";
        }
        // Counts each byte that does not continue a UTF-8 character, so the two bytes 0xC3 0xA9
        // count as one character.
        if ((byte & 0xC0) != 0x80) {
            ++characters;
        }
    }
    if (characters > ConfigManager::kMaxCohortIdCharacters) {
        return "is longer than " + std::to_string(ConfigManager::kMaxCohortIdCharacters) +
               " characters";
    }
    return std::nullopt;
}

// Reads a number with the decimal separator given, all of the text; nullopt otherwise.
std::optional<double> StrictNumber(std::string_view text, bool allowFraction) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // Removed here because the character check below lets no plus sign through.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Needed because std::stod alone would also read forms such as "1e5", "0x10", "inf" and "nan".
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '-' && !(allowFraction && c == '.')) {
            return std::nullopt;
        }
    }
    try {
        size_t used = 0;
        const double value = std::stod(std::string(text), &used);
        // std::stod stops at the first character it cannot use: for "1.2.3" it reads 1.2 and
        // reports 3 of 5 characters used, so the text is refused.
        if (used != text.size() || !std::isfinite(value)) {
            return std::nullopt;
        }
        return value;
    } catch (const std::exception&) {
        // std::stod throws for text without a number, such as "-", and for a value outside the
        // range of a double.
        return std::nullopt;
    }
}

// A cohort's share: a decimal comma or a decimal point is accepted; otherwise a whole number.
std::optional<float> ParseWeight(const std::string& text) {
    std::optional<double> value;
    if (text.find(',') != std::string::npos) {
        // "33,3" becomes "33.3". A text with both signs, such as "1,234.5", becomes "1.234.5" and
        // is refused by StrictNumber.
        std::string dotted = text;
        for (char& c : dotted) {
            if (c == ',') {
                c = '.';
            }
        }
        value = StrictNumber(dotted, true);
    } else if (text.find('.') != std::string::npos) {
        value = StrictNumber(text, true);
    } else {
        value = StrictNumber(text, false);
    }
    // The upper limit is tested before the cast, since converting a double beyond the range of
    // float is undefined.
    if (!value || *value < 0.0 || *value > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

// The recognised parameters present in an object of values, in the fixed order; other members
// are ignored and values that are not scalars are skipped with a log line.
ParamList RecognisedValues(const json& values, const std::string& where) {
    ParamList list;
    for (const char* name : kRecognisedParamethers) {
        const auto it = values.find(name);
        if (it == values.end()) {
            continue;
        }
        if (auto text = ScalarText(*it)) {
            // The value stays text here; ConfigHandler finds out whether an interstitial value is
            // a whole number when it applies it.
            list.emplace_back(name, *text);
        } else {
            spdlog::warn("configuration document: {}{} is a {}, not a value; ignored", where, name,
                         it->type_name());
        }
    }
    return list;
}

}  // namespace

void AppendDebug(Text* label, const std::string& text) {
    // Without a label the text is dropped, so the configuration components call this with no check
    // of their own.
    if (label != nullptr) {
        label->text += text;
    }
}

// Returns false only when the document as a whole is unusable; skipped members still give true.
// Defaults are set one at a time, so a name the document leaves out keeps its earlier value, while
// the cohort list is replaced as a whole.
bool ConfigManager::Processjson(const std::string& jsonString, ConfigSource source) {
    // The size comes first, as it bounds the work of the depth check and the parser.
    if (jsonString.size() > kMaxDocumentBytes) {
        spdlog::warn("configuration document rejected: {} bytes is more than the {} accepted",
                     jsonString.size(), kMaxDocumentBytes);
        return false;
    }
    // Checked before parsing, so no part of such a document is ever walked or printed.
    if (JsonNestsTooDeep(jsonString)) {
        spdlog::warn("configuration document rejected: it nests deeper than {} levels",
                     kMaxJsonDepth);
        return false;
    }
    // The third argument turns exceptions off, so a syntax error gives a discarded value instead
    // of a throw.
    json doc = json::parse(jsonString, nullptr, false);
    if (doc.is_discarded()) {
        spdlog::warn("configuration document rejected: it is not valid JSON");
        return false;
    }
    if (!doc.is_object()) {
        spdlog::warn("configuration document rejected: it is a JSON {}, not an object",
                     doc.type_name());
        return false;
    }

    if (const auto defaults = doc.find("DefaultValues"); defaults != doc.end()) {
        if (!defaults->is_object()) {
            spdlog::warn("configuration document: DefaultValues is a {}, not an object; ignored",
                         defaults->type_name());
        } else {
            for (const auto& [name, value] : RecognisedValues(*defaults, "DefaultValues/")) {
                Config.SetParamether(name, value, source);
            }
        }
    }

    if (const auto tests = doc.find("ABTests"); tests != doc.end()) {
        if (!tests->is_array()) {
            spdlog::warn("configuration document: ABTests is a {}, not a list; cohorts kept",
                         tests->type_name());
        } else if (!tests->empty()) {
            // Gathered apart from Config, which keeps its old cohorts until the loop is done. An
            // empty list does not get this far and leaves them in place.
            std::vector<ABTest> cohorts;
            for (size_t i = 0; i < tests->size(); ++i) {
                const json& element = (*tests)[i];
                // Positions are those in the document, skipped elements included, so ABTests[2]
                // can end up at index 1 of Config.aBTests.
                const std::string where = "ABTests[" + std::to_string(i) + "]";
                if (!element.is_object()) {
                    spdlog::warn("configuration document: {} is not an object; skipped", where);
                    continue;
                }
                const auto id = element.find("id");
                const auto weight = element.find("CohortWeight");
                if (id == element.end() || weight == element.end()) {
                    spdlog::warn("configuration document: {} has no {}; skipped", where,
                                 id == element.end() ? "id" : "CohortWeight");
                    continue;
                }
                ABTest cohort;
                // An id written as a number is accepted as its text: 7 becomes "7".
                const auto idText = ScalarText(*id);
                const std::optional<std::string> fault =
                    idText ? CohortIdFault(*idText) : std::optional<std::string>("is not a value");
                if (fault) {
                    spdlog::warn(
                        "configuration document: {}/id {} cannot name a cohort: it {}; skipped",
                        where, Shown(*id), *fault);
                    continue;
                }
                cohort.id = *idText;
                // Going through text lets a weight be a JSON number or a string: 50 and "50" give
                // the same share.
                const auto weightText = ScalarText(*weight);
                const auto share = weightText ? ParseWeight(*weightText) : std::nullopt;
                if (!share) {
                    spdlog::warn(
                        "configuration document: {}/CohortWeight {} is not a share in percent; "
                        "skipped",
                        where, Shown(*weight));
                    continue;
                }
                cohort.CohortWeight = *share;
                // A cohort without values is kept: it still takes its share of the players but
                // changes none of their settings.
                if (const auto values = element.find("values"); values != element.end()) {
                    if (values->is_object()) {
                        cohort.Paramethers = RecognisedValues(*values, where + "/values/");
                    } else {
                        spdlog::warn(
                            "configuration document: {}/values is a {}, not an object; "
                            "the cohort has no values",
                            where, values->type_name());
                    }
                }
                cohorts.push_back(std::move(cohort));
            }
            // If each element was skipped, this stores an empty list over the old one, which
            // CheckIfABTestsTurnedOff then takes as no cohorts listed.
            Config.aBTests = std::move(cohorts);
        }
    }
    DebugValues();
    return true;
}

void ConfigManager::DebugValues() {
    std::string text = "\n\n \nAB Tests:";
    for (const ABTest& cohort : Config.aBTests) {
        text += "\n interstitials_frequency " + Config.GetValue("interstitials_frequency");
        text += "\n interstitials_first_time_delay " +
                Config.GetValue("interstitials_first_time_delay");
        text +=
            "\n interstitials_first_level_up " + Config.GetValue("interstitials_first_level_up");
        text +=
            "\nchoose_item_panel_PRO_enabled " + Config.GetValue("choose_item_panel_PRO_enabled");
        text += "\n id " + cohort.id + " CohortWeight " + FloatText(cohort.CohortWeight);
    }
    text += "\n";
    AppendDebug(debugText, text);
}

bool ConfigManager::SaveConfigToFile(const std::string& saveStr) {
    DataFolder* files = platform().files;
    // The text is written as given and is not checked until LoadConfigFromFile reads it back. A
    // failed write leaves Config unchanged.
    if (files == nullptr || !files->Write(kCacheFile, saveStr)) {
        spdlog::warn("the configuration could not be cached in {}", kCacheFile);
        return false;
    }
    AppendDebug(debugText, "\nconfig saved to file");
    return true;
}

bool ConfigManager::LoadConfigFromFile() {
    DataFolder* files = platform().files;
    // Having no cache yet is an ordinary case and is not logged, unlike the failures below.
    if (files == nullptr || !files->Exists(kCacheFile)) {
        return false;
    }
    // The size is asked for first so that an oversized file is not read into memory. If the path
    // or the size cannot be had, reading goes ahead and Processjson applies the same limit to the
    // text.
    if (const auto path = files->Resolve(kCacheFile)) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(*path, ec);
        if (!ec && size > kMaxDocumentBytes) {
            spdlog::warn("the cached configuration {} is {} bytes, too large to be ours; ignored",
                         path->string(), size);
            return false;
        }
    }
    const auto text = files->Read(kCacheFile);
    if (!text) {
        spdlog::warn("the cached configuration {} cannot be read; ignored", kCacheFile);
        return false;
    }
    if (!Processjson(*text, ConfigSource::Cache)) {
        spdlog::warn("the cached configuration {} is damaged; the built-in values stay",
                     kCacheFile);
        return false;
    }
    AppendDebug(debugText, "\nconfig loaded from file");
    return true;
}

void ConfigManager::CheckIfABTestsTurnedOff() {
    auto* manager = gameObject->GetComponent<ABTestsManager>();
    if (manager == nullptr) {
        return;
    }
    // Each start reads one fresh document; one without cohorts (only defaults, or a list of
    // unusable ones) would otherwise end every player's test for good.
    if (Config.aBTests.empty()) {
        spdlog::info("the configuration lists no cohorts; every player keeps their A/B test");
        return;
    }
    // These are the cohorts that passed the checks, so a player whose cohort was skipped as
    // unusable counts as turned off when others remain.
    std::vector<std::string> names;
    for (const ABTest& cohort : Config.aBTests) {
        names.push_back(cohort.id);
    }
    manager->CheckIfABTestTurnedOff(names);
}

}  // namespace quillow
