#include "app/Expectation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/NumberText.h"
#include "platform/Scene.h"

namespace quillow {

namespace {

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = path.find('.', start);
        parts.push_back(
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

std::string Join(const std::vector<std::string>& parts, size_t from, size_t to) {
    std::string joined;
    for (size_t i = from; i < to; ++i) {
        if (i > from) {
            joined += '.';
        }
        joined += parts[i];
    }
    return joined;
}

const Json* FindObjectValue(const Json& state, const Scene* scene, const std::string& rest,
                            std::string& error) {
    const size_t dot = rest.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
        error = "an objects path is objects.NAME.FIELD, not objects." + rest;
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
    const GameObject* found = nullptr;
    if (entry == objects->end() && scene != nullptr && (found = scene->Find(name)) != nullptr) {
        for (const auto& [object, key] : DumpedObjects(*scene)) {
            if (object == found) {
                entry = objects->find(key);
                break;
            }
        }
    }
    if (entry == objects->end() && found == nullptr) {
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
                    ? "no object matches \"" + name + "\""
                    : "object \"" + name + "\" carries no text label, image or control";
        return nullptr;
    }
    const auto value = entry->find(field);
    if (value == entry->end()) {
        std::string fields;
        for (const auto& item : entry->items()) {
            fields += (fields.empty() ? "" : ", ") + item.key();
        }
        error = "object \"" + entry.key() + "\" has no " + field + " (it has " + fields + ")";
        return nullptr;
    }
    return &*value;
}

bool IsNumber(const Json& v) {
    return v.is_number();
}

// Equality of one dumped value with the written one, by the dumped value's kind.
bool SameValue(const Json& actual, const ScriptToken& expected) {
    if (actual.is_number()) {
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
        return !expected.quoted && expected.text == "null";
    }
    const Json parsed = Json::parse(expected.text, nullptr, false);
    return !parsed.is_discarded() && parsed == actual;
}

}  // namespace

const Json* FindStateValue(const Json& state, const Scene* scene, const std::string& path,
                           std::string& error) {
    static const std::string kObjects = "objects.";
    if (path.rfind(kObjects, 0) == 0) {
        return FindObjectValue(state, scene, path.substr(kObjects.size()), error);
    }
    const std::vector<std::string> parts = Split(path);
    const Json* node = &state;
    size_t i = 0;
    while (i < parts.size()) {
        const std::string where = i == 0 ? "the state" : "\"" + Join(parts, 0, i) + "\"";
        if (node->is_object()) {
            bool found = false;
            for (size_t to = i + 1; to <= parts.size(); ++to) {
                const auto it = node->find(Join(parts, i, to));
                if (it != node->end()) {
                    node = &*it;
                    i = to;
                    found = true;
                    break;
                }
            }
            if (!found) {
                error = where + " has no \"" + parts[i] + "\"";
                return nullptr;
            }
        } else if (node->is_array()) {
            const auto index = ParseInteger(parts[i]);
            if (!index || *index < 0 || static_cast<size_t>(*index) >= node->size()) {
                error = where + " is a list of " + std::to_string(node->size()) + " entries; \"" +
                        parts[i] + "\" is not one of its indexes";
                return nullptr;
            }
            node = &(*node)[static_cast<size_t>(*index)];
            ++i;
        } else {
            error = where + " is a single value with no \"" + parts[i] + "\"";
            return nullptr;
        }
    }
    return node;
}

Comparison CompareStateValue(const Json& actual, ExpectOp op, const ScriptToken& expected) {
    Comparison result;
    if (op == ExpectOp::Contains) {
        if (actual.is_string()) {
            result.passed = actual.get<std::string>().find(expected.text) != std::string::npos;
        } else if (actual.is_array()) {
            result.passed = std::any_of(actual.begin(), actual.end(),
                                        [&](const Json& e) { return SameValue(e, expected); });
        } else if (actual.is_object()) {
            result.passed = actual.contains(expected.text);
        } else {
            result.error = "contains looks in text or lists, and the value is " + actual.dump();
        }
        return result;
    }
    if (op == ExpectOp::Equal || op == ExpectOp::NotEqual) {
        if (actual.is_number() && !ParseDecimal(expected.text)) {
            result.error = "the value is the number " + actual.dump() + ", and \"" + expected.text +
                           "\" is not a number";
            return result;
        }
        if (actual.is_boolean() && expected.text != "true" && expected.text != "false") {
            result.error = "the value is " + actual.dump() + ", and \"" + expected.text +
                           "\" is neither true nor false";
            return result;
        }
        const bool same = SameValue(actual, expected);
        result.passed = op == ExpectOp::Equal ? same : !same;
        return result;
    }
    if (!IsNumber(actual)) {
        result.error = "this comparison needs a number, and the value is " + actual.dump();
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
            result.passed = std::fabs(a - e) <= 1e-9 * std::max(std::fabs(a), std::fabs(e));
            break;
        default:
            break;
    }
    return result;
}

}  // namespace quillow
