/*
 * Finds a value in the state dump by a dotted path and compares it with the text written in a
 * script. FindStateValue walks objects and lists one step at a time, but leaves paths that begin
 * with `objects.` to FindObjectValue, since object names can hold dots and slashes.
 * CompareStateValue then judges by the kind of the value found. Both report through an error text,
 * which keeps an expectation that cannot be evaluated apart from one that merely fails.
 */
#include "app/Expectation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/NumberText.h"
#include "platform/MessageText.h"
#include "platform/Scene.h"

namespace quillow {

namespace {

// Where the part that starts at `pos` ends: at the next dot, or at the end of the path.
size_t PartEnd(const std::string& path, size_t pos) {
    // For `a.b.c` and pos 2 this gives 3, the place of the second dot.
    const size_t dot = path.find('.', pos);
    return dot == std::string::npos ? path.size() : dot;
}

// The shortest key of `node` that the path continues with from `pos`, ending at a dot or at the
// end of the path: a key that holds dots takes the parts it spans. Looking at the keys rather
// than at every join of the following parts keeps a path of many dots linear.
const Json* ChildAt(const Json& node, const std::string& path, size_t pos, size_t& length) {
    // With the keys `a` and `a.b`, the path `a.b.c` takes `a` with length 1. The caller does not
    // come back for the longer key if `b` is then missing below it.
    const Json* best = nullptr;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const size_t end = pos + key.size();
        // The length test must come first: it keeps path[end] within the string. The check for a
        // dot stops the key `coin` from matching the start of `coins`.
        if (end > path.size() || (best != nullptr && key.size() >= length) ||
            (end < path.size() && path[end] != '.') || path.compare(pos, key.size(), key) != 0) {
            continue;
        }
        best = &*it;
        length = key.size();
    }
    return best;
}

const Json* FindObjectValue(const Json& state, const Scene* scene, const std::string& rest,
                            std::string& error) {
    // Splitting at the last dot lets NAME hold dots but not FIELD: `Shop/Item.2.text` gives the
    // name `Shop/Item.2` and the field `text`. An empty name or field is refused.
    const size_t dot = rest.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
        error = "an objects path is objects.NAME.FIELD, not " + Quoted("objects." + rest);
        return nullptr;
    }
    const std::string name = rest.substr(0, dot);
    const std::string field = rest.substr(dot + 1);
    const auto objects = state.find("objects");
    if (objects == state.end() || !objects->is_object()) {
        error = "the state has no objects";
        return nullptr;
    }
    // An exact key first, then the object a script NAME would reach, then a key suffix, which
    // is what reaches the "#2" keys of objects that share a path.
    auto entry = objects->find(name);
    // Remembers whether the scene knows the object. It decides below whether the suffix search
    // runs and which of two errors is reported.
    const GameObject* found = nullptr;
    if (entry == objects->end() && scene != nullptr && (found = scene->Find(name)) != nullptr) {
        // Matches by identity, not by name, to learn the key under which this very object was
        // dumped. An object absent from the list leaves `entry` at the end.
        for (const auto& [object, key] : DumpedObjects(*scene)) {
            if (object == found) {
                entry = objects->find(key);
                break;
            }
        }
    }
    // Skipped when the scene did find an object; otherwise a different object with a similar key
    // would be reported in its place.
    if (entry == objects->end() && found == nullptr) {
        // The slash ties the match to a whole path part: `Icon` reaches `Shop/Icon` but not
        // `Shop/BigIcon`. If several keys fit, the first in iteration order wins.
        const std::string suffix = "/" + name;
        for (auto it = objects->begin(); it != objects->end(); ++it) {
            const std::string& key = it.key();
            if (key.size() > suffix.size() &&
                key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
                entry = it;
                break;
            }
        }
    }
    if (entry == objects->end()) {
        error = found == nullptr
                    ? "no object matches " + Quoted(name)
                    : "object " + Quoted(name) + " carries no text label, image or control";
        return nullptr;
    }
    const auto value = entry->find(field);
    if (value == entry->end()) {
        // The message lists the fields that do exist, so a misspelt one can be put right from the
        // output alone.
        std::string fields;
        for (const auto& item : entry->items()) {
            fields += (fields.empty() ? "" : ", ") + item.key();
        }
        error = "object " + Quoted(entry.key()) + " has no " + Escaped(field) + " (it has " +
                Escaped(fields, 2 * kMessageValueLimit) + ")";
        return nullptr;
    }
    // Points into `state`, so it is valid only as long as that document lives and is not changed.
    return &*value;
}

bool IsNumber(const Json& v) {
    return v.is_number();
}

// Equality of one dumped value with the written one, by the dumped value's kind.
bool SameValue(const Json& actual, const ScriptToken& expected) {
    if (actual.is_number()) {
        // Compares as doubles, so 5 and 5.0 are equal. Text that is no number equals nothing.
        const auto e = ParseDecimal(expected.text);
        return e && actual.get<double>() == *e;
    }
    if (actual.is_boolean()) {
        return expected.text == (actual.get<bool>() ? "true" : "false");
    }
    if (actual.is_string()) {
        return actual.get<std::string>() == expected.text;
    }
    if (actual.is_null()) {
        // Quotes make the word plain text, which is not the null value.
        return !expected.quoted && expected.text == "null";
    }
    // The last argument turns off exceptions: text that is not JSON comes back as discarded and
    // counts as unequal.
    const Json parsed = Json::parse(expected.text, nullptr, false);
    return !parsed.is_discarded() && parsed == actual;
}

}  // namespace

std::string ShownValue(const Json& value) {
    // By default dump throws on invalid UTF-8. Replacing the bad bytes keeps an error message from
    // failing while it is being built.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() <= kMessageValueLimit) {
        return text;
    }
    size_t cut = kMessageValueLimit;
    // Never in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) {
        --cut;
    }
    // The total counts the bytes of the whole JSON text, quotes and escapes included, not just the
    // part shown.
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

const Json* FindStateValue(const Json& state, const Scene* scene, const std::string& path,
                           std::string& error) {
    static const std::string kObjects = "objects.";
    if (path.rfind(kObjects, 0) == 0) {
        return FindObjectValue(state, scene, path.substr(kObjects.size()), error);
    }
    const Json* node = &state;
    // The path from `pos` on is still to be followed.
    size_t pos = 0;
    // Each round descends one level. For `list.0.name` the rounds take `list`, then index 0, then
    // `name`, and the last one returns because it ends exactly at the end of the path.
    while (true) {
        const auto where = [&] {
            // Names the part already followed; pos - 1 leaves out the dot before the current part.
            return pos == 0 ? std::string("the state") : Quoted(path.substr(0, pos - 1));
        };
        const size_t partEnd = PartEnd(path, pos);
        const std::string_view part = std::string_view(path).substr(pos, partEnd - pos);
        size_t length = 0;
        if (node->is_object()) {
            const Json* child = ChildAt(*node, path, pos, length);
            if (child == nullptr) {
                error = where() + " has no " + Quoted(part);
                return nullptr;
            }
            node = child;
        } else if (node->is_array()) {
            const auto index = ParseInteger(part);
            // The negative test must precede the cast, which would turn -1 into a huge index.
            if (!index || *index < 0 || static_cast<size_t>(*index) >= node->size()) {
                error = where() + " is a list of " + std::to_string(node->size()) + " entries; " +
                        Quoted(part) + " is not one of its indexes";
                return nullptr;
            }
            node = &(*node)[static_cast<size_t>(*index)];
            // An index takes exactly one part, whereas ChildAt may set a length that spans
            // several.
            length = part.size();
        } else {
            error = where() + " is a single value with no " + Quoted(part);
            return nullptr;
        }
        if (pos + length == path.size()) {
            return node;
        }
        // Steps over the dot as well. After a trailing dot pos equals the path's size, which
        // substr still allows, and the next part is empty.
        pos += length + 1;
    }
}

// Checks first whether the two sides can be compared at all and sets an error if not, before any
// verdict is given. This matters most for NotEqual, where an unreadable value would otherwise
// count as different and pass.
Comparison CompareStateValue(const Json& actual, ExpectOp op, const ScriptToken& expected) {
    Comparison result;
    // A list or an object is compared with VALUE read as JSON; VALUE that is not JSON cannot
    // equal it, nor differ from it.
    const auto notJson = [&] { return Json::parse(expected.text, nullptr, false).is_discarded(); };
    if (op == ExpectOp::Contains) {
        if (actual.is_string()) {
            result.passed = actual.get<std::string>().find(expected.text) != std::string::npos;
        } else if (actual.is_array()) {
            // A list of plain values needs no JSON: `["a","b"]` contains a. Only nested entries
            // are compared as parsed JSON, so only they make unparsable text an error.
            const bool nested = std::any_of(actual.begin(), actual.end(), [](const Json& e) {
                return e.is_array() || e.is_object();
            });
            if (nested && notJson()) {
                result.error = "the list holds lists or objects, and " + Quoted(expected.text) +
                               " is not JSON";
                return result;
            }
            result.passed = std::any_of(actual.begin(), actual.end(),
                                        [&](const Json& e) { return SameValue(e, expected); });
        } else if (actual.is_object()) {
            // For an object this asks whether the key exists; the value under it is not looked at.
            result.passed = actual.contains(expected.text);
        } else {
            result.error =
                "contains looks in text or lists, and the value is " + ShownValue(actual);
        }
        return result;
    }
    if (op == ExpectOp::Equal || op == ExpectOp::NotEqual) {
        if ((actual.is_array() || actual.is_object()) && notJson()) {
            result.error =
                std::string(actual.is_array() ? "the value is a list" : "the value is an object") +
                ", and " + Quoted(expected.text) + " is not JSON";
            return result;
        }
        // Without this test, expecting 5 to differ from a misspelt number would pass.
        if (actual.is_number() && !ParseDecimal(expected.text)) {
            result.error = "the value is the number " + actual.dump() + ", and " +
                           WhyNotDecimal(expected.text);
            return result;
        }
        if (actual.is_boolean() && expected.text != "true" && expected.text != "false") {
            result.error = "the value is " + actual.dump() + ", and " + Quoted(expected.text) +
                           " is neither true nor false";
            return result;
        }
        // Strings and null reach this point without a check, since any text can be compared with
        // them.
        const bool same = SameValue(actual, expected);
        result.passed = op == ExpectOp::Equal ? same : !same;
        return result;
    }
    if (!IsNumber(actual)) {
        result.error = "this comparison needs a number, and the value is " + ShownValue(actual);
        return result;
    }
    const double a = actual.get<double>();
    const double e = ParseDecimal(expected.text).value_or(0.0);  // checked when parsed
    switch (op) {
        case ExpectOp::Less:
            result.passed = a < e;
            break;
        case ExpectOp::LessEqual:
            result.passed = a <= e;
            break;
        case ExpectOp::Greater:
            result.passed = a > e;
            break;
        case ExpectOp::GreaterEqual:
            result.passed = a >= e;
            break;
        case ExpectOp::Near:
            // The tolerance grows with the larger value: around 1e12 it is about 1000, so a
            // difference of 500 passes. If one side is 0, only an exact 0 on the other side
            // passes.
            result.passed = std::fabs(a - e) <= 1e-9 * std::max(std::fabs(a), std::fabs(e));
            break;
        // Contains, Equal and NotEqual have already returned above.
        default:
            break;
    }
    return result;
}

}  // namespace quillow
