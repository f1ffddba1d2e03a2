#pragma once

#include <optional>
#include <string>

#include "app/Script.h"
#include "app/StateDump.h"

namespace quillow {

class Scene;

// The value at a dotted path of a dump ("tracks.0PROFIT.price", "cells.5.stage"). A key that
// itself holds dots is found by joining the following parts. Under "objects." the part up to
// the last dot names the object as a script NAME does (a name, or a path or path suffix
// "A/B/C", looked up in `scene`), or by its exact key in the dump; the last part is the field.
// Returns null and sets `error` when nothing is there.
const Json* FindStateValue(const Json& state, const Scene* scene, const std::string& path,
                           std::string& error);

// The outcome of one comparison: `error` set when the two values cannot be compared at all (a
// script error), otherwise `passed`.
struct Comparison {
    bool passed = false;
    std::string error;
};

// A dumped value as a message shows it: its JSON text, cut after a few hundred bytes.
std::string ShownValue(const Json& value);

Comparison CompareStateValue(const Json& actual, ExpectOp op, const ScriptToken& expected);

}  // namespace quillow
