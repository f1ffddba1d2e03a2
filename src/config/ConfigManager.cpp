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

// The code point of the UTF-8 sequence at `i`, advancing `i` past it; a byte that starts no
// well-formed sequence is taken alone, as U+FFFD. The JSON reader only lets valid UTF-8 through.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC0 ? 2
                                         : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (byte & 0x3F);
    }
    i += length;
    return code;
}

// The C0 and C1 controls and DEL.
bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool HoldsControl(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (IsControl(NextCodePoint(text, i))) {
            return true;
        }
    }
    return false;
}

// The characters of Unicode's format category (Cf) and the line and paragraph separators: they
// draw nothing, or turn the text that follows around, so a name holding one can pass for
// another in a label, an event name or a log line.
bool IsInvisibleFormat(char32_t code) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& [first, last] : kRanges) {
        if (code >= first && code <= last) {
            return true;
        }
    }
    return false;
}

// The JSON escape of a code point: \uXXXX, or a surrogate pair above U+FFFF.
void AppendJsonEscape(std::string& out, char32_t code) {
    const auto unit = [&out](uint32_t value) { out += fmt::format("\\u{:04x}", value); };
    if (code > 0xFFFF) {
        const uint32_t v = static_cast<uint32_t>(code) - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
    } else {
        unit(static_cast<uint32_t>(code));
    }
}

// A value as a log line shows it: its JSON text with every control and format character escaped
// (the text form escapes only those below U+0020), cut short so that a huge value never floods
// the log.
std::string Shown(const json& value) {
    constexpr size_t kShownBytes = 80;
    const std::string dumped = value.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string text;
    size_t i = 0;
    while (i < dumped.size() && text.size() < kShownBytes) {
        const size_t start = i;
        const char32_t code = NextCodePoint(dumped, i);
        if (IsControl(code) || IsInvisibleFormat(code)) {
            AppendJsonEscape(text, code);
        } else {
            text.append(dumped, start, i - start);
        }
    }
    if (i < dumped.size()) {
        text += "... (" + std::to_string(dumped.size()) + " bytes)";
    }
    return text;
}

// Why a cohort's name cannot be used, or nullopt when it can. The name goes into analytics event
// names, the stored cohort, the version label and log lines, so it stays one short line of text.
std::optional<std::string> CohortIdFault(const std::string& id) {
    if (id.empty()) {
        return "is empty";
    }
    if (id == ABTestsManager::kReferenceGroup) {
        return "is the reference group's marker";
    }
    size_t characters = 0;
    for (size_t i = 0; i < id.size();) {
        const char32_t code = NextCodePoint(id, i);
        if (IsControl(code)) {
            return "holds a control character";
        }
        if (IsInvisibleFormat(code)) {
            return "holds an invisible format character";
        }
        ++characters;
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
        auto text = ScalarText(*it);
        if (text && text->size() > ConfigManager::kMaxValueBytes) {
            spdlog::warn("configuration document: {}{} {} is longer than {} bytes; ignored", where,
                         name, Shown(*it), ConfigManager::kMaxValueBytes);
        } else if (text && HoldsControl(*text)) {
            spdlog::warn("configuration document: {}{} {} holds a control character; ignored",
                         where, name, Shown(*it));
        } else if (text) {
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
    if (label == nullptr) {
        return;
    }
    std::string& shown = label->text;
    shown += text;
    const size_t cap = ConfigManager::kMaxDebugTextBytes;
    const std::string_view marker = ConfigManager::kDebugTextCut;
    if (shown.size() <= cap) {
        return;
    }
    // The newest lines are the ones the panel shows, so the oldest go, from a line's start.
    size_t start = shown.size() - (cap - marker.size());
    if (const size_t feed = shown.find('\n', start); feed != std::string::npos) {
        start = feed;
    }
    while (start < shown.size() && (static_cast<unsigned char>(shown[start]) & 0xC0) == 0x80) {
        ++start;
    }
    shown = std::string(marker) + shown.substr(start);
}

bool ConfigManager::Processjson(const std::string& jsonString, ConfigSource source) {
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
        } else if (tests->size() > kMaxCohorts) {
            spdlog::warn(
                "configuration document: ABTests lists {} cohorts, more than the {} accepted; "
                "cohorts kept",
                tests->size(), kMaxCohorts);
        } else if (!tests->empty()) {
            std::vector<ABTest> cohorts;
            for (size_t i = 0; i < tests->size(); ++i) {
                const json& element = (*tests)[i];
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
