#pragma once

#include <string_view>

namespace quillow {

// The deepest nesting of arrays and objects in any JSON document the game reads (configuration,
// its cache, the data files, saved texts). Ours nest a few levels; a document nested thousands
// deep is hostile, and code that walks or prints such a value recursively runs out of stack.
inline constexpr int kMaxJsonDepth = 64;

// True when the arrays and objects of JSON text nest deeper than kMaxJsonDepth. Only counts
// brackets outside strings, without parsing, so it is safe on any bytes; text that is not JSON
// is left for the parser to reject.
bool JsonNestsTooDeep(std::string_view text);

}  // namespace quillow
