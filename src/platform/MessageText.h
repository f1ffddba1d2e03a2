#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillow {

// How much of a value from outside a message shows: enough to recognise it, never a whole file.
inline constexpr size_t kMessageValueLimit = 200;

// A value from outside the game (a file, a stored value, the command line) as a message shows it:
// in double quotes, with quotes, backslashes, control characters and bytes that are not UTF-8
// written as escapes, so that no value can move a terminal's cursor, end the line or hide what
// follows; past `limit` bytes it is cut, and the whole length is given.
std::string Quoted(std::string_view text, size_t limit = kMessageValueLimit);

// The same without the surrounding quotes, for names that messages show bare (a file name before
// its line number).
std::string Escaped(std::string_view text, size_t limit = kMessageValueLimit);

}  // namespace quillow
