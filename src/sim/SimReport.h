#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "sim/Simulator.h"

namespace quillow {

// One self-contained HTML page: the pace of each run against the first hour's targets, and its
// charts (balance and income on a log axis, level, time between purchases, coins by source),
// drawn by the charting library inlined into the page, so it opens with no network. Several
// runs share each chart, for comparing a change with the last one.
void WriteReport(std::ostream& out, const std::vector<SimResult>& runs);

}  // namespace quillow
