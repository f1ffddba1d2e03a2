#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "sim/Simulator.h"

namespace quillow {

// The header of the per-second table, as WriteSeries writes it and ReadSeries expects it.
std::string SeriesHeader();
// One line a second: the rows of `result`, numbers in their shortest exact text.
void WriteSeries(std::ostream& out, const SimResult& result);
// One line an event: time in seconds, kind, detail.
void WriteEvents(std::ostream& out, const SimResult& result);
// Reads a table WriteSeries wrote. Throws std::runtime_error naming `name` and the line of the
// first thing that is not such a table.
SimResult ReadSeries(std::istream& in, const std::string& name);

}  // namespace quillow
