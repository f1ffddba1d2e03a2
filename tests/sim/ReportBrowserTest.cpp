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
    out = { charts: page.querySelectorAll(".chart").length, drawn,
            requests: view.performance.getEntriesByType("resource").map(e => e.name) };
  } catch (e) { out = { error: String(e) }; }
  document.getElementById("result").textContent = "RESULT" + JSON.stringify(out) + "END";
}, 300);
</script></body></html>
)";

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
    std::ofstream(dir / "probe.html") << kProbe;

    const std::string probe = Browser(chromium, dir / "profile") + " --dump-dom " +
                              Quote("file://" + (dir / "probe.html").string()) + " >" +
                              Quote((dir / "dom.html").string()) + " 2>" +
                              Quote((dir / "browser.log").string());
    ASSERT_EQ(std::system(probe.c_str()), 0) << ReadWhole(dir / "browser.log");
    const std::string dom = ReadWhole(dir / "dom.html");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(dom, found, std::regex("RESULT(.*)END"))) << dom;
    const std::string result = found[1];
    // Balance, income, level, time between purchases, and coins by source for the one run.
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

}  // namespace
}  // namespace quillow
