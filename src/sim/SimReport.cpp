/*
 * Writes one HTML page that compares simulation runs, with its styles, chart library and data
 * inline. PaceTable() prints the tables on the server side of the page, from MeasurePace() and the
 * last row of each run. RunData() turns each run into a JSON object, and the script in kCharts
 * reads these objects as RUNS and draws the charts in the browser. The JSON keys are therefore a
 * contract between RunData() and kCharts. Run labels carry meaning too: their "no videos" and "all
 * videos" parts decide which runs are paired.
 */
#include "sim/SimReport.h"

#include <nlohmann/json.hpp>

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

// For labels printed in table cells. Each character is looked at once, so the "&" of an entity
// just written is not escaped again: "A&B" becomes "A&amp;B".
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

// Minutes are not folded into hours, which matches the table's "25:00 to 60:00": 1505 seconds give
// "25:05" and 3600 give "60:00". Fractions of a second are cut off.
std::string Clock(const std::optional<double>& seconds) {
    if (!seconds) {
        return "not reached";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(*seconds) / 60,
                  static_cast<int>(*seconds) % 60);
    return text;
}

// Rounds for display only; the marks in the tables compare the unrounded value.
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f s", s);
    return text;
}

// Opens the cell and leaves it open: the caller writes the content and the closing tag. The two
// classes get their colours in kStyle.
std::string Mark(bool ok) {
    return ok ? "<td class=ok>" : "<td class=miss>";
}

// Lays a run out as parallel arrays, one entry a row, because uPlot takes columns and not records.
Json RunData(const SimResult& run) {
    Json data;
    data["label"] = run.label;
    Json minutes = Json::array(), balance = Json::array(), income = Json::array(),
         level = Json::array(), world = Json::array();
    // By source, in the tables' order.
    Json sources = Json::array();
    for (CoinSource source : CoinLedger::kEarning) {
        sources.push_back({{"name", CoinLedger::Name(source)}, {"values", Json::array()}});
    }
    for (const SimRow& r : run.rows) {
        // The charts that overlay runs use the minutes of the longest run as their common axis and
        // match the others to it by row index. Row 100 must therefore mean the same moment in
        // every run.
        minutes.push_back(r.second / 60.0);
        balance.push_back(r.balance);
        income.push_back(r.income);
        level.push_back(r.level);
        world.push_back(r.world);
        for (size_t i = 0; i < CoinLedger::kEarning.size(); ++i) {
            // Relies on SimRow::sources having the order of kEarning, from which the names above
            // were taken.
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
    // The first purchase has no gap before it and is left out, so both arrays keep the same
    // length. Purchases at 60 and 150 seconds give one point: minute 2.5 with a gap of 90. Unlike
    // the pace table, this covers the whole run.
    for (size_t i = 1; i < times.size(); ++i) {
        purchases.push_back(times[i] / 60.0);
        gaps.push_back(times[i] - times[i - 1]);
    }
    data["purchases"] = purchases;
    data["gaps"] = gaps;
    return data;
}

void PaceTable(std::ostream& out, const std::vector<SimResult>& runs) {
    // The limits in these headings are plain text, while the marks below come from the constants
    // in SimPace. A changed target has to be changed in both places.
    out << "<h2>First hour</h2>\n<table><tr><th>run</th><th>level 3 (rating prompt)<br><small>"
           "at 3:00 or later</small></th><th>Winter opens<br><small>25:00 to 60:00</small></th>"
           "<th>longest gap between purchases<br><small>4 min at most</small></th>"
           "<th>median gap<br><small>90 s at most</small></th><th>purchases</th>"
           "<th>coins earned</th></tr>\n";
    for (const SimResult& run : runs) {
        const SimPace pace = MeasurePace(run);
        // The window for Winter is the one for players who watch no video.
        const bool watches = run.label.find("all videos") != std::string::npos;
        const double earned = run.rows.empty() ? 0.0 : run.rows.back().earned;
        out << "<tr><td>" << Html(run.label) << "</td>" << Mark(pace.Level3Ok())
            << Clock(pace.level3) << "</td>"
            << (watches ? std::string("<td>") : Mark(pace.WinterOk())) << Clock(pace.winter)
            << "</td>" << Mark(pace.longestGap <= SimPace::kLongestGapAtMost)
            << Seconds(pace.longestGap) << "</td>"
            << Mark(pace.medianGap <= SimPace::kMedianGapAtMost) << Seconds(pace.medianGap)
            << "</td><td>" << pace.purchases << "</td><td>" << static_cast<long long>(earned)
            << "</td></tr>\n";
    }
    out << "</table>\n";
    // Winter with and without videos, for each strategy played both ways.
    bool videoRows = false;
    for (const SimResult& none : runs) {
        const size_t at = none.label.find(", no videos");
        if (at == std::string::npos) {
            continue;
        }
        // Looks for the partner whose label differs only in the video part. 11 is the length of ",
        // no videos", so whatever follows it must match as well: "X, no videos, Y" pairs with "X,
        // all videos, Y".
        for (const SimResult& all : runs) {
            if (all.label !=
                none.label.substr(0, at) + ", all videos" + none.label.substr(at + 11)) {
                continue;
            }
            const SimPace a = MeasurePace(all);
            const SimPace n = MeasurePace(none);
            // The heading waits for the first pair, so a report without pairs shows no empty
            // table. The same flag decides below whether there is a table to close and explain.
            if (!videoRows) {
                out << "<table><tr><th>strategy</th><th>Winter without videos</th><th>with every "
                       "video</th><th>sooner by<br><small>25 % at least</small></th></tr>\n";
                videoRows = true;
            }
            // The share of the time saved: 1800 seconds against 2400 give 0.25, which just meets
            // the target. If either run never got there the result is 0, which counts as a miss.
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
    // One run over the limit is enough to bring in the explanation, which is printed once for the
    // whole report.
    bool stalled = false;
    for (const SimResult& run : runs) {
        stalled = stalled || MeasurePace(run).longestGap > SimPace::kLongestGapAtMost;
    }
    if (stalled) {
        // The figures in this paragraph are fixed text and are not computed from the runs, so they
        // need a look whenever prices, profits or the pace targets change.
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
    out << "<h2>Coins by source</h2>\n<table><tr><th>run</th>";
    for (CoinSource source : CoinLedger::kEarning) {
        out << "<th>" << CoinLedger::Name(source) << "</th>";
    }
    out << "</tr>\n";
    for (const SimResult& run : runs) {
        out << "<tr><td>" << Html(run.label) << "</td>";
        // The sources are running totals, so the last row holds the sums for the whole run. A run
        // without rows uses a default row to keep the columns in line.
        const SimRow last = run.rows.empty() ? SimRow{} : run.rows.back();
        for (double s : last.sources) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f %%",
                          last.earned > 0.0 ? 100.0 * s / last.earned : 0.0);
            out << "<td>" << text << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";
}

// Written after uPlot's own styles, so these rules win where both set the same thing with equal
// weight. The class names must match those written by Mark(), PaceTable() and the script's
// place().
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
const WIDTH = 1000, HEIGHT = 300;
const root = document.getElementById("charts");
function positive(values) { return values.map(v => (v > 0 ? v : null)); }
function longest(key) { return RUNS.reduce((a, r) => (r[key].length > a.length ? r[key] : a), []); }
function padded(values, n) { const out = values.slice(); while (out.length < n) out.push(null); return out; }
function place(title) {
  const box = document.createElement("div");
  box.className = "chart";
  root.appendChild(box);
  return box;
}
function lineChart(title, key, yLabel, log, step) {
  const x = longest("minutes");
  const data = [x];
  const series = [{ label: "minutes" }];
  RUNS.forEach((run, i) => {
    const values = padded(run[key], x.length);
    data.push(log ? positive(values) : values);
    series.push({ label: run.label, stroke: COLORS[i % COLORS.length], width: 2,
                  paths: step ? uPlot.paths.stepped({ align: 1 }) : undefined });
  });
  new uPlot({ title, width: WIDTH, height: HEIGHT,
              scales: { x: { time: false }, y: log ? { distr: 3 } : {} },
              axes: [{ label: "minutes" }, { label: yLabel }], series }, data, place(title));
}
function gapChart() {
  const points = [];
  RUNS.forEach((run, i) => run.purchases.forEach((t, k) => points.push([t, i, run.gaps[k]])));
  points.sort((a, b) => a[0] - b[0]);
  const data = [points.map(p => p[0])];
  const series = [{ label: "minutes" }];
  RUNS.forEach((run, i) => {
    data.push(points.map(p => (p[1] === i ? p[2] : null)));
    series.push({ label: run.label, stroke: COLORS[i % COLORS.length], paths: () => null,
                  points: { show: true, size: 6, fill: COLORS[i % COLORS.length] } });
  });
  new uPlot({ title: "Seconds since the previous purchase", width: WIDTH, height: HEIGHT,
              scales: { x: { time: false } }, axes: [{ label: "minutes" }, { label: "seconds" }],
              series }, data, place());
}
function sourceChart(run) {
  const data = [run.minutes];
  const series = [{ label: "minutes" }];
  run.sources.forEach((source, i) => {
    data.push(positive(source.values));
    series.push({ label: source.name, stroke: COLORS[i % COLORS.length], width: 2 });
  });
  new uPlot({ title: "Coins earned by source: " + run.label, width: WIDTH, height: HEIGHT,
              scales: { x: { time: false }, y: { distr: 3 } },
              axes: [{ label: "minutes" }, { label: "coins (so far)" }], series }, data, place());
}
lineChart("Balance", "balance", "coins", true, false);
lineChart("Income a second (last 10 s)", "income", "coins a second", true, false);
lineChart("Level", "level", "level", false, true);
gapChart();
RUNS.forEach(sourceChart);
)js";

}  // namespace

// Order matters in the page: the chart library loads in the head, and the "charts" element and
// RUNS must exist before kCharts runs, because that script draws as soon as it is read. Nothing is
// written until the data of all runs has been gathered.
void WriteReport(std::ostream& out, const std::vector<SimResult>& runs) {
    Json data = Json::array();
    for (const SimResult& run : runs) {
        data.push_back(RunData(run));
    }
    out << "<!doctype html>\n<html lang=en><head><meta charset=utf-8>\n"
           "<title>Quillow balance report</title>\n<style>"
        << UplotCss() << kStyle << "</style>\n<script>" << UplotJs()
        << "</script>\n</head><body>\n<h1>Quillow balance report</h1>\n";
    PaceTable(out, runs);
    // dump() throws on a label that is not valid UTF-8. Zeros stay in the data as they are; the
    // script turns them into gaps for the charts with a logarithmic axis, which has no place for
    // them.
    out << "<div id=charts></div>\n<script>\nconst RUNS = " << Escaped(data.dump()) << ";\n"
        << kCharts << "</script>\n</body></html>\n";
}

}  // namespace quillow
