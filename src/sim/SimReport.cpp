/*
 * Turns simulation runs into a single HTML page with tables and charts for comparing them.
 * WriteReport gathers each run's rows into JSON, writes the tables through PaceTable (which calls
 * HourTable in turn), and ends with a script that draws the charts from that JSON. The chart
 * library's code and styles are written into the page itself. Times are seconds of play until they
 * are formatted, and the lookups rely on rows being in time order.
 */
#include "sim/SimReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "sim/CoinLedger.h"
#include "sim/SimPace.h"
#include "sim/UplotSource.h"

namespace quillow {

namespace {

using Json = nlohmann::json;

// Safe inside a <script> element and inside HTML text.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "\\u003c";
                break;
            case '>':
                out += "\\u003e";
                break;
            case '&':
                out += "\\u0026";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// For element text and double-quoted attributes; a single quote passes through unchanged. Each
// character is replaced once in a single pass, so the & of a new entity is not escaped again.
std::string Html(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Fractions of a second are cut off, and minutes are not folded into hours: 3725 s reads "62:05".
std::string Clock(const std::optional<double>& seconds) {
    if (!seconds) {
        return "not reached";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(*seconds) / 60,
                  static_cast<int>(*seconds) % 60);
    return text;
}

// The worlds as the chooser names them.
constexpr const char* kWorldNames[] = {"Meadow", "Winter", "Autumn"};

// The last row's second serves as the length; a run without rows has length 0, which also keeps
// HourTable from writing lines for it.
double RunSeconds(const SimResult& run) {
    return run.rows.empty() ? 0.0 : run.rows.back().second;
}

// "45 min", "3 h", "2 h 30 min": a run's length as its title gives it.
std::string Length(double seconds) {
    // Rounding comes before the choice of form, so 3590 s becomes 60 minutes and reads "1 h", not
    // "60 min". 9000 s gives 150 minutes, "2 h 30 min".
    const long minutes = std::lround(seconds / 60.0);
    char text[48];
    if (minutes < 60) {
        std::snprintf(text, sizeof text, "%ld min", minutes);
    } else if (minutes % 60 == 0) {
        std::snprintf(text, sizeof text, "%ld h", minutes / 60);
    } else {
        std::snprintf(text, sizeof text, "%ld h %ld min", minutes / 60, minutes % 60);
    }
    return text;
}

// The run's length; a sessions run's label gives its days, this the play in them.
std::string RunLength(const SimResult& run) {
    return Length(RunSeconds(run)) + (run.sessions.on() ? " of play" : "");
}

// When the run first stood in `world` or beyond, counting a world's opening level.
std::optional<double> WorldOpens(const SimResult& run, int world) {
    // Worlds count from 0. For world 2 the level is 20, so a row still in world 1 at level 20
    // counts as open even if the player has not moved on yet.
    const int level = 10 * world;
    for (const SimRow& r : run.rows) {
        if (r.world >= world || (r.world == world - 1 && r.level >= level)) {
            return r.second;
        }
    }
    return std::nullopt;
}

// A time of play; in a sessions run, also the session's day.
std::string When(const SimResult& run, const std::optional<double>& seconds) {
    if (!seconds || !run.sessions.on()) {
        return Clock(seconds);
    }
    // Both session values are divisors here, so they must be above zero whenever on() holds. With
    // 10-minute sessions, three a day, 4000 s of play falls in session 6 (from 0), and 6 / 3 + 1
    // gives "day 3 (66:40 of play)".
    const double session = run.sessions.minutes * 60.0;
    const int index = static_cast<int>(*seconds / session);
    char text[64];
    std::snprintf(text, sizeof text, "day %d (%s of play)", index / run.sessions.perDay + 1,
                  Clock(seconds).c_str());
    return text;
}

// The longest stretch within [from, to) with nothing left to buy affordable, in seconds;
// negative when the table does not say.
double LongestWait(const SimResult& run, double from, double to) {
    double longest = 0.0;
    double streak = 0.0;
    // The rows are in time order: only the hour's own are read.
    const auto first = std::lower_bound(run.rows.begin(), run.rows.end(), from,
                                        [](const SimRow& r, double s) { return r.second < s; });
    // A wait that began before `from` is counted only from there on, so one that crosses an hour's
    // edge shows in both hours, each with its own part.
    for (auto it = first; it != run.rows.end() && it->second < to; ++it) {
        const SimRow& r = *it;
        // One row without a price makes the whole stretch unknown, because the waits on either
        // side of it could not be joined; Wait prints this as "unknown".
        if (r.cheapest < 0.0) {
            return -1.0;
        }
        // Counts rows, not time differences, so the result is in seconds only while there is one
        // row a second.
        streak = r.Waiting() ? streak + 1.0 : 0.0;
        longest = std::max(longest, streak);
    }
    return longest;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f s", s);
    return text;
}

// Opens the cell only; the caller writes the value and the closing tag.
std::string Mark(bool ok) {
    return ok ? "<td class=ok>" : "<td class=miss>";
}

std::string Wait(double s) {
    return s < 0.0 ? std::string("unknown") : Seconds(s);
}

// Hour by hour of play: what a player was doing and waiting for, so the later hours show too.
void HourTable(std::ostream& out, const std::vector<SimResult>& runs) {
    out << "<h2>Hour by hour</h2>\n<table class=hours><tr><th>run</th><th>hour of play</th>"
           "<th>world, level at its end</th><th>purchases</th><th>median gap</th>"
           "<th>longest gap between purchases</th><th>longest wait with nothing "
           "affordable</th><th>coins earned</th></tr>\n";
    for (const SimResult& run : runs) {
        const double end = RunSeconds(run);
        const std::vector<double> times = PurchaseTimes(run);
        // A started hour gets its own line: a run of 5400 s gives two, the second covering half an
        // hour.
        for (int hour = 0; hour * 3600.0 < end; ++hour) {
            const double from = hour * 3600.0;
            // The range is half-open, so in a last, partial hour it reaches one second past the
            // end to take in the final second: for a run of 5400 s, hour two is [3600, 5401).
            const double to = std::min(end + 1.0, from + 3600.0);
            // Needs the purchase times in rising order. In a longer run, a purchase at exactly
            // 3600 s belongs to the second hour and not to the first.
            const std::vector<double> in(std::lower_bound(times.begin(), times.end(), from),
                                         std::lower_bound(times.begin(), times.end(), to));
            std::vector<double> gaps;
            double last = from;
            for (double t : in) {
                gaps.push_back(t - last);
                last = t;
            }
            // The time after the last purchase counts as a gap as well, so the list is never empty
            // and the maximum and median below always have a value. Purchases at 600 s and 1500 s
            // in a full first hour give 600, 900 and 2100: longest 2100, median 900. An hour
            // without purchases gives the single gap 3600.
            gaps.push_back(std::min(to, end) - last);
            const double longest = *std::max_element(gaps.begin(), gaps.end());
            std::sort(gaps.begin(), gaps.end());
            const size_t n = gaps.size();
            const double median = n % 2 == 1 ? gaps[n / 2] : (gaps[n / 2 - 1] + gaps[n / 2]) / 2.0;
            // Finds the first row at or after the given second, or the last row when there is
            // none. It reads back(), so the run must have rows, which the loop's condition
            // ensures. The row comes back as a copy, kept alive by the references it is bound to
            // below.
            const auto at = [&](double second) {
                const auto it =
                    std::lower_bound(run.rows.begin(), run.rows.end(), second,
                                     [](const SimRow& r, double s) { return r.second < s; });
                return it == run.rows.end() ? run.rows.back() : *it;
            };
            // `earned` is a running total, so the hour's coins are the difference of two rows. One
            // hour's closing row is the next one's opening row, which keeps coins from being
            // counted twice or lost between hours.
            const SimRow& close = at(std::min(to, end));
            const SimRow& open = at(from);
            // Keeps the index within the three names of kWorldNames.
            const int world = std::clamp(close.world, 0, 2);
            out << "<tr><td>" << Html(run.label) << "</td><td>" << hour + 1 << "</td><td>"
                << kWorldNames[world] << " " << close.level << "</td><td>" << in.size()
                << "</td><td>" << Seconds(median) << "</td><td>" << Seconds(longest) << "</td><td>"
                << Wait(LongestWait(run, from, to)) << "</td><td>"
                << static_cast<long long>(close.earned - open.earned) << "</td></tr>\n";
        }
    }
    out << "</table>\n";
}

// The keys set here are the ones the chart script reads from RUNS, so a renamed key has to change
// in kCharts too.
Json RunData(const SimResult& run) {
    Json data;
    data["label"] = run.label;
    // Made as arrays explicitly, since a default Json is null: an empty run must still give [],
    // because the script takes lengths and calls array methods on them.
    Json minutes = Json::array(), balance = Json::array(), income = Json::array(),
         level = Json::array(), world = Json::array();
    // By source, in the tables' order.
    Json sources = Json::array();
    for (CoinSource source : CoinLedger::kEarning) {
        sources.push_back({{"name", CoinLedger::Name(source)}, {"values", Json::array()}});
    }
    // Each row adds one entry to every array, as the script pairs them by index. It also draws all
    // runs against the minutes of the longest one, padding the others with null, so row i should
    // stand for the same second in each run.
    for (const SimRow& r : run.rows) {
        minutes.push_back(r.second / 60.0);
        balance.push_back(r.balance);
        income.push_back(r.income);
        level.push_back(r.level);
        world.push_back(r.world);
        for (size_t i = 0; i < CoinLedger::kEarning.size(); ++i) {
            sources[i]["values"].push_back(r.sources[i]);
        }
    }
    data["minutes"] = minutes;
    data["balance"] = balance;
    data["income"] = income;
    data["level"] = level;
    data["world"] = world;
    data["sources"] = sources;
    Json purchases = Json::array(), gaps = Json::array();
    const std::vector<double> times = PurchaseTimes(run);
    // Starts at the second purchase, since the first has none before it to measure from. Purchases
    // at 120 s and 300 s give one point, at minute 5 with a gap of 180 s. The two arrays stay
    // equally long, and gapChart relies on that.
    for (size_t i = 1; i < times.size(); ++i) {
        purchases.push_back(times[i] / 60.0);
        gaps.push_back(times[i] - times[i - 1]);
    }
    data["purchases"] = purchases;
    data["gaps"] = gaps;
    return data;
}

// Writes all the tables, not just the pace: the whole run, the comparison of videos and the
// explanations where they apply, then HourTable and the coins by source.
void PaceTable(std::ostream& out, const std::vector<SimResult>& runs) {
    double longestRun = 0.0;
    std::string length;
    for (const SimResult& run : runs) {
        // With >= even a run of length 0 sets the text for the heading; among equally long runs
        // the last one gives it.
        if (RunSeconds(run) >= longestRun) {
            longestRun = RunSeconds(run);
            length = RunLength(run);
        }
    }
    // The gap targets are the first hour's; over a longer run the gaps are only shown.
    const bool firstHour = longestRun <= 3600.0;
    // Since firstHour looks at the longest run, a single run past 3600 s takes the gap limits and
    // their colours away from every line of the table.
    out << "<h2>The whole run: " << length
        << "</h2>\n<table><tr><th>run</th><th>level 3 (rating prompt)<br><small>"
           "at 3:00 or later</small></th><th>Winter opens<br><small>25:00 to 60:00</small></th>"
           "<th>Autumn opens</th><th>longest gap between purchases"
        << (firstHour ? "<br><small>4 min at most</small>" : "") << "</th><th>median gap"
        << (firstHour ? "<br><small>90 s at most</small>" : "")
        << "</th><th>longest wait with nothing affordable</th><th>purchases</th>"
           "<th>coins earned</th></tr>\n";
    for (const SimResult& run : runs) {
        // The window is the run's own length, not the default hour, so the gaps and purchases
        // shown cover all of it.
        const SimPace pace = MeasurePace(run, RunSeconds(run));
        // The window for Winter is the one for players who watch no video.
        const bool watches = run.label.find("all videos") != std::string::npos;
        const double earned = run.rows.empty() ? 0.0 : run.rows.back().earned;
        // A cell without Mark is left uncoloured, neither met nor missed: Winter for runs with
        // videos or sessions, and the gaps once the page goes past the first hour.
        out << "<tr><td>" << Html(run.label) << "</td>" << Mark(pace.Level3Ok())
            << Clock(pace.level3) << "</td>"
            << (watches || run.sessions.on() ? std::string("<td>") : Mark(pace.WinterOk()))
            << When(run, pace.winter) << "</td><td>" << When(run, WorldOpens(run, 2)) << "</td>"
            << (firstHour ? Mark(pace.longestGap <= SimPace::kLongestGapAtMost)
                          : std::string("<td>"))
            << Seconds(pace.longestGap) << "</td>"
            << (firstHour ? Mark(pace.medianGap <= SimPace::kMedianGapAtMost) : std::string("<td>"))
            << Seconds(pace.medianGap) << "</td><td>"
            << Wait(LongestWait(run, 0.0, RunSeconds(run) + 1.0)) << "</td><td>" << pace.purchases
            << "</td><td>" << static_cast<long long>(earned) << "</td></tr>\n";
    }
    out << "</table>\n";
    // Winter with and without videos, for each strategy played both ways.
    bool videoRows = false;
    // Runs are paired by their labels alone. ", no videos" is 11 characters long, so "at + 11"
    // keeps whatever follows it: "A, no videos, B" looks for "A, all videos, B". A run without its
    // counterpart adds no line, and the table's head is written only at the first pair.
    for (const SimResult& none : runs) {
        const size_t at = none.label.find(", no videos");
        if (at == std::string::npos) {
            continue;
        }
        for (const SimResult& all : runs) {
            if (all.label !=
                none.label.substr(0, at) + ", all videos" + none.label.substr(at + 11)) {
                continue;
            }
            // Both are measured over MeasurePace's default window of 3600 s, unlike the table
            // above.
            const SimPace a = MeasurePace(all);
            const SimPace n = MeasurePace(none);
            if (!videoRows) {
                out << "<table><tr><th>strategy</th><th>Winter without videos</th><th>with every "
                       "video</th><th>sooner by<br><small>25 % at least</small></th></tr>\n";
                videoRows = true;
            }
            // Winter at 1200 s with videos and 2000 s without gives 1 - 0.6, shown as "40 %" and
            // marked as met. If either run never opened Winter the value is 0, which shows "0 %"
            // and is marked as missed.
            const double sooner = a.winter && n.winter ? 1.0 - *a.winter / *n.winter : 0.0;
            char text[32];
            std::snprintf(text, sizeof text, "%.0f %%", 100.0 * sooner);
            out << "<tr><td>" << Html(none.label.substr(0, at)) << "</td><td>" << Clock(n.winter)
                << "</td><td>" << Clock(a.winter) << "</td>"
                << Mark(sooner >= SimPace::kVideosSoonerBy) << text << "</td></tr>\n";
        }
    }
    if (videoRows) {
        out << "</table>\n<p class=why><b>Why videos open Winter only so much sooner:</b> Winter "
               "opens on experience, which only the crops and the visitors give. Videos pay coins "
               "(three times the level-up bonus and the drone's gift) and boosters, and each keeps "
               "the player from the field for its length; a player who looks in now and then also "
               "misses some booster offers.</p>\n";
    }
    // One run over the limit is enough for the explanation, but only on a page whose runs all stay
    // within the first hour.
    bool stalled = false;
    for (const SimResult& run : runs) {
        stalled =
            stalled || (firstHour && MeasurePace(run).longestGap > SimPace::kLongestGapAtMost);
    }
    // The paragraph is fixed text, and its figures are not computed from the runs; when prices or
    // profits change they have to be brought up to date by hand.
    if (stalled) {
        out << "<p class=why><b>Why a wait between purchases passes four minutes:</b> each PROFIT "
               "level costs 1.41 times the last and adds one step of profit, so within one world "
               "the "
               "wait for the next level grows by about 1.41 / (1 + 1/level) a purchase, and a "
               "world's "
               "waits add up to some 3.4 times its longest. A world therefore runs 15 to 25 "
               "minutes "
               "before a wait passes four minutes, and Winter may not open before 25: the hour's "
               "longest wait comes just before Winter opens or some 20 minutes into it. Coins that "
               "carry no experience (the drone's gift, the banker) hold it at five to eight "
               "minutes; they "
               "grow with the profit level too, so they cannot outgrow the prices.</p>\n";
    }
    HourTable(out, runs);
    out << "<h2>Coins by source</h2>\n<table><tr><th>run</th>";
    for (CoinSource source : CoinLedger::kEarning) {
        out << "<th>" << CoinLedger::Name(source) << "</th>";
    }
    out << "</tr>\n";
    for (const SimResult& run : runs) {
        out << "<tr><td>" << Html(run.label) << "</td>";
        // The sources are running totals, so the last row holds the sums of the whole run. An
        // empty run stands in with a default row.
        const SimRow last = run.rows.empty() ? SimRow{} : run.rows.back();
        for (double s : last.sources) {
            char text[32];
            // 250 coins out of 1000 print as "25.0 %"; a run that earned nothing prints 0.0 %
            // instead of dividing by zero.
            std::snprintf(text, sizeof text, "%.1f %%",
                          last.earned > 0.0 ? 100.0 * s / last.earned : 0.0);
            out << "<td>" << text << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";
}

// The classes ok and miss are the ones Mark writes, and chart is set by place() in the script; a
// rename has to reach both sides.
constexpr std::string_view kStyle = R"css(
body { font-family: sans-serif; margin: 24px; color: #333; background: #fff; }
h1 { font-size: 22px; } h2 { font-size: 17px; margin-top: 28px; }
table { border-collapse: collapse; margin: 8px 0; }
th, td { border: 1px solid #ccc; padding: 4px 10px; text-align: right; font-size: 13px; }
th:first-child, td:first-child { text-align: left; }
td.ok { background: #dff3d8; } td.miss { background: #f8d7d3; }
p.why { max-width: 900px; font-size: 13px; line-height: 1.45; }
.chart { margin: 18px 0; }
)css";

// Builds every chart from RUNS with uPlot; each run keeps its colour in every chart.
constexpr std::string_view kCharts = R"js(
const COLORS = ["#2f7ed8", "#e4572e", "#4caf50", "#9c27b0", "#ff9800", "#00897b", "#795548"];
const WORLDS = ["Meadow", "Winter", "Autumn"];
const WIDTH = 1000, HEIGHT = 300;
const root = document.getElementById("charts");
// Every chart drawn, for a look from the browser's console (and the report's tests).
const CHARTS = [];
function positive(values) { return values.map(v => (v > 0 ? v : null)); }
function longest(key) { return RUNS.reduce((a, r) => (r[key].length > a.length ? r[key] : a), []); }
function padded(values, n) { const out = values.slice(); while (out.length < n) out.push(null); return out; }
// Runs past three hours are read in hours.
const HOURS = longest("minutes").some(m => m > 180);
const X_LABEL = HOURS ? "hours of play" : "minutes of play";
function time(minutes) { return HOURS ? minutes.map(m => m / 60) : minutes; }
// 1,500 / 25K / 3.2M / 41B: short enough for the axis at any size of number.
function compact(v) {
  if (v == null) return "";
  const a = Math.abs(v);
  for (const [n, s, from] of [[1e12, "T", 1e12], [1e9, "B", 1e9], [1e6, "M", 1e6], [1e3, "K", 1e4]]) {
    if (a >= from) return +(v / n).toPrecision(3) + s;
  }
  return String(+v.toPrecision(4));
}
// Wide enough for the widest of the axis's values, so none is cut at the page's edge.
function valueAxis(label) {
  return { label, values: (u, splits) => splits.map(compact),
           size(u, values, i, cycle) {
             const axis = u.axes[i];
             if (cycle > 1) return axis._size;
             u.ctx.font = axis.font[0];
             const widest = (values || []).reduce((w, v) => Math.max(w, u.ctx.measureText(v).width), 0);
             return Math.ceil(axis.ticks.size + axis.gap + widest / devicePixelRatio + 8);
           } };
}
function place() {
  const box = document.createElement("div");
  box.className = "chart";
  root.appendChild(box);
  return box;
}
function draw(title, series, data, yLabel, log) {
  CHARTS.push(new uPlot({ title, width: WIDTH, height: HEIGHT,
              scales: { x: { time: false }, y: log ? { distr: 3 } : {} },
              axes: [{ label: X_LABEL }, valueAxis(yLabel)], series }, data, place()));
}
function lineChart(title, key, yLabel, log) {
  const x = time(longest("minutes"));
  const data = [x];
  const series = [{ label: X_LABEL }];
  RUNS.forEach((run, i) => {
    const values = padded(run[key], x.length);
    data.push(log ? positive(values) : values);
    series.push({ label: run.label, stroke: COLORS[i % COLORS.length], width: 2 });
  });
  draw(title, series, data, yLabel, log);
}
// The level while the player stood in one world; a world no run reached has no chart.
function levelChart(world) {
  const x = time(longest("minutes"));
  const data = [x];
  const series = [{ label: X_LABEL }];
  let reached = false;
  RUNS.forEach((run, i) => {
    const values = padded(run.level.map((l, k) => (run.world[k] === world ? l : null)), x.length);
    reached = reached || values.some(v => v !== null);
    data.push(values);
    series.push({ label: run.label, stroke: COLORS[i % COLORS.length], width: 2,
                  paths: uPlot.paths.stepped({ align: 1 }) });
  });
  if (reached) draw("Level in " + WORLDS[world], series, data, "level", false);
}
function gapChart() {
  const points = [];
  RUNS.forEach((run, i) => run.purchases.forEach((t, k) => points.push([t, i, run.gaps[k]])));
  points.sort((a, b) => a[0] - b[0]);
  const data = [time(points.map(p => p[0]))];
  const series = [{ label: X_LABEL }];
  RUNS.forEach((run, i) => {
    data.push(points.map(p => (p[1] === i ? p[2] : null)));
    series.push({ label: run.label, stroke: COLORS[i % COLORS.length], paths: () => null,
                  points: { show: true, size: 6, fill: COLORS[i % COLORS.length] } });
  });
  draw("Seconds since the previous purchase", series, data, "seconds", false);
}
function sourceChart(run) {
  const data = [time(run.minutes)];
  const series = [{ label: X_LABEL }];
  run.sources.forEach((source, i) => {
    data.push(positive(source.values));
    series.push({ label: source.name, stroke: COLORS[i % COLORS.length], width: 2 });
  });
  draw("Coins earned by source: " + run.label, series, data, "coins so far", true);
}
lineChart("Balance", "balance", "coins", true);
lineChart("Income a second (last 10 s)", "income", "coins a second", true);
WORLDS.forEach((name, world) => levelChart(world));
gapChart();
RUNS.forEach(sourceChart);
)js";

}  // namespace

// Writes straight to the stream, from the head to the closing tag, so the order of the steps is
// the order of the page. The title names every run with its length and serves as both page title
// and heading.
void WriteReport(std::ostream& out, const std::vector<SimResult>& runs) {
    Json data = Json::array();
    std::string title = "Quillow balance report";
    for (size_t i = 0; i < runs.size(); ++i) {
        data.push_back(RunData(runs[i]));
        title += (i == 0 ? ": " : "; ") + runs[i].label + ", " + RunLength(runs[i]);
    }
    out << "<!doctype html>\n<html lang=en><head><meta charset=utf-8>\n<title>" << Html(title)
        << "</title>\n<style>" << UplotCss() << kStyle << "</style>\n<script>" << UplotJs()
        << "</script>\n</head><body>\n<h1>" << Html(title) << "</h1>\n";
    PaceTable(out, runs);
    // The order matters because the script runs as soon as it is read: the charts element must
    // already exist for getElementById, and RUNS must be declared before kCharts uses it. dump()
    // needs the labels to be valid UTF-8 and throws otherwise.
    out << "<div id=charts></div>\n<script>\nconst RUNS = " << Escaped(data.dump()) << ";\n"
        << kCharts << "</script>\n</body></html>\n";
}

}  // namespace quillow
