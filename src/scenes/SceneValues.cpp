/*
 * Loads a JSON file of scene settings and hands out its entries as checked C++ values. Load
 * refuses a file it cannot read, parse or accept as an object; after that the tree is never
 * changed. Most getters go through Value, which uses Node to find the entry and insists on a
 * reason beside its value, then check the type themselves. Every mismatch they find ends in Fail,
 * whose exception names the file and the entry, so a wrong setting stops the load instead of
 * turning into a default.
 */
#include "scenes/SceneValues.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/JsonDepth.h"
#include "platform/SafeFile.h"

namespace quillow {

// Each check prepares the next: the read is capped at kMaxReadBytes, and nesting is measured on
// the raw text, so a file that nests too deep never reaches the parser. The root must be an object
// because entries are looked up by key.
SceneValues SceneValues::Load(const std::filesystem::path& file) {
    std::string error;
    const auto text = ReadRegularFile(file, kMaxReadBytes, &error);
    if (!text) {
        throw std::runtime_error("scene values: cannot read " + file.string() + ": " + error);
    }
    if (JsonNestsTooDeep(*text)) {
        throw std::runtime_error("scene values: " + file.string() + " nests deeper than " +
                                 std::to_string(kMaxJsonDepth) + " levels");
    }
    nlohmann::json root;
    try {
        // The default parse takes strict JSON, so a comment or a trailing comma in the file is an
        // error.
        root = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error("scene values: " + file.string() +
                                 " is not valid JSON: " + e.what());
    }
    if (!root.is_object()) {
        throw std::runtime_error("scene values: " + file.string() + " must hold one JSON object");
    }
    return SceneValues(std::move(root), file);
}

// The tree is const and held by a shared pointer, so copies of a SceneValues share it instead of
// duplicating it.
SceneValues::SceneValues(nlohmann::json root, std::filesystem::path file)
    : root_(std::make_shared<const nlohmann::json>(std::move(root))), file_(std::move(file)) {}

void SceneValues::Fail(std::string_view pointer, const std::string& what) const {
    throw std::runtime_error("scene values: " + file_.string() + ": " + std::string(pointer) +
                             ": " + what);
}

// The path needs its leading slash: "layout/card" is refused as invalid, while "/layout/card" with
// no such entry is reported as missing. The result refers into the shared tree, so it must not be
// kept longer than the tree lives.
const nlohmann::json& SceneValues::Node(std::string_view pointer) const {
    nlohmann::json::json_pointer at;
    try {
        at = nlohmann::json::json_pointer(std::string(pointer));
    } catch (const nlohmann::json::exception&) {
        Fail(pointer, "not a valid entry path");
    }
    if (!root_->contains(at)) {
        Fail(pointer, "missing");
    }
    return root_->at(at);
}

// An entry looks like {"value": 12, "why": "..."}, and callers pass the path of that object, not
// of its "value". A missing, empty or non-text "why" fails even when the value itself is good.
const nlohmann::json& SceneValues::Value(std::string_view pointer) const {
    const nlohmann::json& node = Node(pointer);
    if (!node.is_object() || !node.contains("value")) {
        Fail(pointer, "needs an object with \"value\" and \"why\"");
    }
    const auto why = node.find("why");
    if (why == node.end() || !why->is_string() || why->get<std::string>().empty()) {
        Fail(pointer, "needs a one-line \"why\" beside its value");
    }
    return node.at("value");
}

double SceneValues::Number(std::string_view pointer) const {
    const nlohmann::json& v = Value(pointer);
    if (!v.is_number()) {
        Fail(pointer, "must be a number");
    }
    return v.get<double>();
}

namespace {
bool IsInt(const nlohmann::json& v) {
    // The unsigned test must come first, because is_number_integer is true for unsigned numbers as
    // well. Read as int64_t, 18446744073709551615 would become -1 and pass the range check. A
    // number written 3.0 is stored as floating point and refused.
    if (v.is_number_unsigned()) {
        return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    }
    if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    }
    return false;
}
}  // namespace

int SceneValues::Int(std::string_view pointer) const {
    const nlohmann::json& v = Value(pointer);
    if (!IsInt(v)) {
        Fail(pointer, "must be a whole number within the range of an int");
    }
    return v.get<int>();
}

bool SceneValues::Bool(std::string_view pointer) const {
    const nlohmann::json& v = Value(pointer);
    if (!v.is_boolean()) {
        Fail(pointer, "must be true or false");
    }
    return v.get<bool>();
}

std::string SceneValues::String(std::string_view pointer) const {
    const nlohmann::json& v = Value(pointer);
    if (!v.is_string()) {
        Fail(pointer, "must be a text");
    }
    return v.get<std::string>();
}

// An empty list is accepted and gives an empty vector; a caller that needs a certain length checks
// it, as Rect does.
std::vector<double> SceneValues::Numbers(std::string_view pointer) const {
    const nlohmann::json& v = Value(pointer);
    std::vector<double> out;
    if (!v.is_array()) {
        Fail(pointer, "must be a list of numbers");
    }
    for (const auto& element : v) {
        if (!element.is_number()) {
            Fail(pointer, "must be a list of numbers");
        }
        out.push_back(element.get<double>());
    }
    return out;
}

std::vector<int> SceneValues::Ints(std::string_view pointer) const {
    const nlohmann::json& v = Value(pointer);
    std::vector<int> out;
    if (!v.is_array()) {
        Fail(pointer, "must be a list of whole numbers");
    }
    for (const auto& element : v) {
        if (!IsInt(element)) {
            Fail(pointer, "must be a list of whole numbers within the range of an int");
        }
        out.push_back(element.get<int>());
    }
    return out;
}

// A single number serves every world; a list must have exactly one element per world. With [1,
// 1.5, 2] and three worlds, world 1 gets 1.5. `world` must lie from 0 to worlds - 1. Only that
// world's element is type-checked, so a bad one for another world shows up when that world is
// read.
double SceneValues::NumberOfWorld(std::string_view pointer, int world, int worlds) const {
    const nlohmann::json& v = Value(pointer);
    if (v.is_number()) {
        return v.get<double>();
    }
    if (!v.is_array() || v.size() != static_cast<size_t>(worlds)) {
        Fail(pointer, "must be a number, or a list of " + std::to_string(worlds) +
                          " numbers, one for each world");
    }
    const nlohmann::json& mine = v.at(static_cast<size_t>(world));
    if (!mine.is_number()) {
        Fail(pointer, "must be a number, or a list of " + std::to_string(worlds) +
                          " numbers, one for each world");
    }
    return mine.get<double>();
}

std::vector<int> SceneValues::IntsOfWorld(std::string_view pointer, int world, int worlds) const {
    const nlohmann::json& v = Value(pointer);
    // Returns an empty optional instead of calling Fail, because a mismatch on the first try only
    // means the entry may be a list per world. An empty list is a valid result and differs from no
    // result.
    const auto ints = [](const nlohmann::json& list) {
        std::vector<int> out;
        if (!list.is_array()) {
            return std::optional<std::vector<int>>();
        }
        for (const auto& element : list) {
            if (!IsInt(element)) {
                return std::optional<std::vector<int>>();
            }
            out.push_back(element.get<int>());
        }
        return std::optional<std::vector<int>>(out);
    };
    // The flat form is tried first: [4, 5] goes to every world, and so does []. For [[1, 2], [3],
    // [4]] the first element is no number, so the per-world form is used and world 1 gets [3].
    if (const auto shared = ints(v)) {
        return *shared;
    }
    const std::string what = "must be a list of whole numbers, or a list of " +
                             std::to_string(worlds) + " such lists, one for each world";
    if (!v.is_array() || v.size() != static_cast<size_t>(worlds)) {
        Fail(pointer, what);
    }
    const auto mine = ints(v.at(static_cast<size_t>(world)));
    if (!mine) {
        Fail(pointer, what);
    }
    return *mine;
}

std::vector<std::string> SceneValues::Strings(std::string_view pointer) const {
    const nlohmann::json& v = Value(pointer);
    std::vector<std::string> out;
    if (!v.is_array()) {
        Fail(pointer, "must be a list of texts");
    }
    for (const auto& element : v) {
        if (!element.is_string()) {
            Fail(pointer, "must be a list of texts");
        }
        out.push_back(element.get<std::string>());
    }
    return out;
}

LayoutRect SceneValues::Rect(std::string_view pointer) const {
    const std::vector<double> v = Numbers(pointer);
    if (v.size() != 4) {
        Fail(pointer, "must be [x, y, width, height]");
    }
    // The screen is 1080 by 1920 units; far beyond that a place no longer fits the whole-unit
    // arithmetic of the moving scenery.
    constexpr double kFarthest = 1e7;
    // The bound is checked on the doubles, before they are narrowed to float; exactly 10000000
    // still passes.
    for (double x : v) {
        if (std::fabs(x) > kFarthest) {
            Fail(pointer, "every side and place must lie within -10000000 to 10000000 units");
        }
    }
    return {{static_cast<float>(v[0]), static_cast<float>(v[1])},
            {static_cast<float>(v[2]), static_cast<float>(v[3])}};
}

Color SceneValues::HexColor(std::string_view pointer) const {
    const std::string hex = String(pointer);
    // The length is tested before hex[0] is read, and the digit search starts at 1 to skip the
    // leading #. With only hex digits left, std::stoi below cannot throw.
    const bool shaped = (hex.size() == 7 || hex.size() == 9) && hex[0] == '#' &&
                        hex.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!shaped) {
        Fail(pointer, "must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    const auto byte = [&hex](size_t at) {
        return static_cast<int>(std::stoi(hex.substr(at, 2), nullptr, 16));
    };
    // "#ffdc46" gives 255, 220, 70 and full opacity; "#ffffff96" gives white with alpha 150.
    return Color::Rgba(byte(1), byte(3), byte(5), hex.size() == 9 ? byte(7) : 255);
}

// Asks Node and not Value, so it counts a plain list that has no "value" and "why" around it, and
// refuses a list wrapped that way. With a count of 3, the elements are reached by the paths ending
// in /0, /1 and /2.
size_t SceneValues::Count(std::string_view pointer) const {
    const nlohmann::json& node = Node(pointer);
    if (!node.is_array()) {
        Fail(pointer, "must be a list");
    }
    return node.size();
}

}  // namespace quillow
