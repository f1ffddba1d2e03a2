#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using process::ReadWhole;
using process::RunQuillow;

// Debian's chromium, as scripts/deps.sh installs it; empty where there is none.
std::string FindChromium() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            return name;
        }
    }
    return {};
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char ch : s) {
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return q + "'";
}

// Headless, with a fresh profile, nothing of its own going out, and every connection sent to a
// port where nothing listens, so that even a request the page tried could not reach anything.
std::string Browser(const std::string& chromium, const std::filesystem::path& profile) {
    std::string command = chromium;
    if (geteuid() == 0) {
        command += " --no-sandbox";
    }
    command +=
        " --headless --disable-gpu --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --hide-scrollbars"
        " --proxy-server=http://127.0.0.1:9 --allow-file-access-from-files"
        " --virtual-time-budget=10000 --user-data-dir=" +
        Quote(profile.string());
    return command;
}

// Opens the report in a frame and reads, after it has drawn: how many charts it has, how many
// pixels of the first run's colour each chart's canvas shows, and every resource the page asked
// for (failed requests are listed too).
constexpr const char* kProbe = R"(<!doctype html><html><body>
<iframe id=f src="report.html" style="width:1100px;height:3000px"></iframe><pre id=result></pre>
<script>
const frame = document.getElementById("f");
frame.onload = () => setTimeout(() => {
  let out;
  try {
    const page = frame.contentDocument, view = frame.contentWindow;
    const drawn = [...page.querySelectorAll(".chart canvas")].map(c => {
      const px = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < px.length; i += 4) {
        if (Math.abs(px[i] - 47) < 24 && Math.abs(px[i + 1] - 126) < 24 &&
            Math.abs(px[i + 2] - 216) < 24 && px[i + 3] > 200) n++;
      }
      return n;
    });
    // What is left of each chart's value axis once its widest value is drawn: below 0, cut.
    const room = view.eval("CHARTS").map(u => {
      const a = u.axes[1];
      u.ctx.font = a.font[0];
      const widest = Math.max(0, ...(a._values || []).map(v => u.ctx.measureText(v).width));
      return Math.floor(a._size - a.ticks.size - a.gap - widest / view.devicePixelRatio);
    });
    out = { charts: page.querySelectorAll(".chart").length, drawn, room,
            titles: [...page.querySelectorAll(".u-title")].map(t => t.textContent),
            requests: view.performance.getEntriesByType("resource").map(e => e.name) };
  } catch (e) { out = { error: String(e) }; }
  document.getElementById("result").textContent = "RESULT" + JSON.stringify(out) + "END";
}, 300);
</script></body></html>
)";

// The probe's result for the report in DIR/report.html.
std::string Probe(const std::string& chromium, const std::filesystem::path& dir) {
    std::ofstream(dir / "probe.html") << kProbe;
    const std::string probe = Browser(chromium, dir / "profile") + " --dump-dom " +
                              Quote("file://" + (dir / "probe.html").string()) + " >" +
                              Quote((dir / "dom.html").string()) + " 2>" +
                              Quote((dir / "browser.log").string());
    if (std::system(probe.c_str()) != 0) {
        ADD_FAILURE() << ReadWhole(dir / "browser.log");
        return {};
    }
    const std::string dom = ReadWhole(dir / "dom.html");
    std::smatch found;
    if (!std::regex_search(dom, found, std::regex("RESULT(.*)END"))) {
        ADD_FAILURE() << dom;
        return {};
    }
    return found[1];
}

TEST(ReportBrowserTest, EveryChartDrawsInChromiumWithNoNetworkRequest) {
    const std::string chromium = FindChromium();
    if (chromium.empty()) {
        GTEST_SKIP() << "Chromium is not installed (bash scripts/deps.sh installs Debian's "
                        "chromium package): the report was not checked in a browser";
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillow-report-browser-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto made = RunQuillow({"simulate", "--minutes", "4", "--fps", "10", "--videos", "all",
                                  "--report", (dir / "report.html").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string result = Probe(chromium, dir);
    ASSERT_FALSE(result.empty());
    // Balance, income, level in the one world, time between purchases, and coins by source.
    EXPECT_NE(result.find("\"charts\":5"), std::string::npos) << result;
    std::smatch drawn;
    ASSERT_TRUE(std::regex_search(result, drawn, std::regex("\"drawn\":\\[([0-9,]*)\\]")))
        << result;
    const std::string counts = drawn[1];
    int charts = 0;
    for (size_t at = 0; at < counts.size();) {
        const size_t comma = std::min(counts.find(',', at), counts.size());
        EXPECT_GT(std::stoi(counts.substr(at, comma - at)), 100)
            << "chart " << charts << " drew no line: " << result;
        ++charts;
        at = comma + 1;
    }
    EXPECT_EQ(charts, 5) << result;
    EXPECT_NE(result.find("\"requests\":[]"), std::string::npos) << result;

    // A picture of the page to look at, kept beside the binary.
    const auto picture = std::filesystem::path(QUILLOW_BINARY).parent_path() / "report.png";
    std::filesystem::remove(picture);
    const std::string shot = Browser(chromium, dir / "profile-shot") +
                             " --window-size=1100,2700 --screenshot=" + Quote(picture.string()) +
                             " " + Quote("file://" + (dir / "report.html").string()) +
                             " >/dev/null 2>&1";
    ASSERT_EQ(std::system(shot.c_str()), 0);
    EXPECT_GT(std::filesystem::file_size(picture), 20000u);
    std::filesystem::remove_all(dir);
}

// Three hours of a made-up table that moves to Winter after half an hour and earns millions: the
// report is titled by its length, gives the later hours, draws a level chart for each world
// played, and every value axis is wide enough for its values.
TEST(ReportBrowserTest, ALongRunIsReportedByItsLengthAndWorldsWithNoValueCut) {
    const std::string chromium = FindChromium();
    if (chromium.empty()) {
        GTEST_SKIP() << "Chromium is not installed (bash scripts/deps.sh installs Debian's "
                        "chromium package): the report was not checked in a browser";
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillow-report-long-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream table(dir / "long.csv");
        table << "second,world,balance,income_per_s,level,profit_lvl,worker_lvl,field_lvl,"
                 "purchases,earned,crops,workers,visitors,banker,bonuses,videos,offline,spent,"
                 "cheapest\n";
        for (int s = 0; s <= 3 * 3600; ++s) {
            const int world = s < 1800 ? 0 : 1;
            const int level = world == 0 ? 1 + s / 200 : 1 + (s - 1800) / 1000;
            const long long earned = 1000LL * s;
            // In the third hour, 20 minutes with every upgrade out of reach.
            const bool waiting = s >= 2 * 3600 + 600 && s < 2 * 3600 + 1800;
            const long long balance = earned / 2;
            table << s << ',' << world << ',' << balance << ",1000," << level << ",1,1,1,"
                  << s / 120 << ',' << earned << ',' << earned << ",0,0,0,0,0,0,"
                  << earned - balance << ',' << (waiting ? balance + 1 : 1) << '\n';
        }
    }
    const auto made =
        RunQuillow({"simulate", "--compare", (dir / "long.csv").string(),
                    (dir / "long.csv").string(), "--report", (dir / "report.html").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string html = ReadWhole(dir / "report.html");
    EXPECT_NE(html.find("<h1>Quillow balance report: long, 3 h; long, 3 h</h1>"),
              std::string::npos);
    EXPECT_NE(html.find("<h2>The whole run: 3 h</h2>"), std::string::npos);
    EXPECT_EQ(html.find("First hour"), std::string::npos);
    // Hour 3 of each run, in Winter, with its 20-minute wait.
    const std::string hour3 = "<td>long</td><td>3</td><td>Winter 10</td><td>30</td>";
    EXPECT_NE(html.find(hour3), std::string::npos) << html.substr(html.find("Hour by hour"), 2000);
    EXPECT_NE(html.find(hour3 + "<td>120 s</td><td>120 s</td><td>1200 s</td>"), std::string::npos);

    const std::string result = Probe(chromium, dir);
    ASSERT_FALSE(result.empty());
    EXPECT_NE(result.find("\"Level in Meadow\",\"Level in Winter\",\"Seconds"), std::string::npos)
        << result;
    EXPECT_EQ(result.find("Level in Autumn"), std::string::npos) << result;
    std::smatch room;
    ASSERT_TRUE(std::regex_search(result, room, std::regex("\"room\":\\[([-0-9,]*)\\]"))) << result;
    EXPECT_EQ(std::string(room[1]).find('-'), std::string::npos)
        << "a value axis is cut: " << result;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillow
