#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/RunQuillow.h"

// The scripts the documentation shows run to their end on today's game: every block marked
// `script` in docs/scripting.md, and every script that sets up a screen for `quillow shot`.

namespace quillow {
namespace {

using process::RunQuillow;

const std::filesystem::path kTests = QUILLOW_TESTS_DIR;
const std::filesystem::path kDocs = kTests.parent_path() / "docs";

struct DocScript {
    std::string name;   // for the test's name: letters, digits and underscores
    std::string where;  // for messages
    std::string text;   // the script itself, for the examples
    std::string file;   // the script file, for the screens
};

void PrintTo(const DocScript& script, std::ostream* out) {
    *out << script.where;
}

std::vector<DocScript> ScriptingExamples() {
    std::ifstream in(kDocs / "scripting.md");
    std::vector<DocScript> examples;
    std::string line;
    DocScript* open = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
        if (open == nullptr && line == "```script") {
            const std::string at = std::to_string(number);
            examples.push_back({"line_" + at, "docs/scripting.md:" + at, "", ""});
            open = &examples.back();
        } else if (open != nullptr && line.rfind("```", 0) == 0) {
            open = nullptr;
        } else if (open != nullptr) {
            open->text += line + "\n";
        }
    }
    return examples;
}

std::vector<DocScript> ScreenScripts() {
    std::vector<DocScript> screens = {
        {"screenshot", "docs/screenshot.script", "", (kDocs / "screenshot.script").string()}};
    for (const auto& entry : std::filesystem::directory_iterator(kDocs / "screens")) {
        if (entry.path().extension() == ".script") {
            screens.push_back({entry.path().stem().string(),
                               "docs/screens/" + entry.path().filename().string(), "",
                               entry.path().string()});
        }
    }
    std::sort(screens.begin(), screens.end(),
              [](const DocScript& a, const DocScript& b) { return a.name < b.name; });
    return screens;
}

std::string NameOf(const testing::TestParamInfo<DocScript>& info) {
    return info.param.name;
}

class ScriptingExampleTest : public testing::TestWithParam<DocScript> {};

// Relative `remote` files name the documents beside the test scripts, as the page says; the seed
// is the one the page gives for the drone's example.
TEST_P(ScriptingExampleTest, RunsToItsEnd) {
    const DocScript& example = GetParam();
    const auto r = RunQuillow({"script", "-", "--seed", "7"}, example.text, kTests / "scripts");
    EXPECT_EQ(r.status, 0) << example.where << "\n" << example.text << r.err;
}

INSTANTIATE_TEST_SUITE_P(Docs, ScriptingExampleTest, testing::ValuesIn(ScriptingExamples()),
                         NameOf);

class ScreenScriptTest : public testing::TestWithParam<DocScript> {};

// `quillow shot` plays its script through the same session as `quillow script` before it draws,
// so the headless tool shows whether a screen's script still reaches its screen (each one
// expects what it sets out to show).
TEST_P(ScreenScriptTest, RunsToItsEnd) {
    const DocScript& screen = GetParam();
    const auto r = RunQuillow({"script", screen.file, "--seed", "7"});
    EXPECT_EQ(r.status, 0) << screen.where << "\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(Docs, ScreenScriptTest, testing::ValuesIn(ScreenScripts()), NameOf);

}  // namespace
}  // namespace quillow
