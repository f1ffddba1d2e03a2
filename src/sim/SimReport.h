#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "sim/Simulator.h"

namespace quillow {

// One self-contained HTML page, titled by its runs and their length: the pace of each run over
// its whole length (against the first hour's targets when it is no longer) and hour by hour,
// with the longest wait with nothing affordable; and its charts (balance and income on a log
// axis, the level in each world played, time between purchases, coins by source), drawn by the
// charting library inlined into the page, so it opens with no network. Several runs share each
// chart, for comparing a change with the last one.
void WriteReport(std::ostream& out, const std::vector<SimResult>& runs);

}  // namespace quillow
