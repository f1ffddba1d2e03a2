#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillow {

// `quillow format`: one line per value, the one-decimal text, a tab and the two-decimal text.
// A value "-", or no values at all, reads values from `in`, one a line (blank lines skipped).
// Every value is checked before anything is printed; returns 0, or 2 after naming the first
// value that is not a number on `err`.
int RunFormatTool(const std::vector<std::string>& values, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace quillow
