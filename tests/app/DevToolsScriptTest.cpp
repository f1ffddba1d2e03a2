/*
 * Runs devtools.script through the binary, checks the state dump it prints, and makes sure that
 * the code's digits appear on neither output stream.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using nlohmann::json;
using process::RunQuillow;

TEST(DevToolsScriptTest, ATesterReachesBothPanelsAndTheCodeStaysOutOfEveryOutput) {
    const auto r = RunQuillow(
        {"script", std::string(QUILLOW_TESTS_DIR) + "/scripts/devtools.script", "--seed", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(r.out);
    EXPECT_EQ(dump["devtools"]["testGate"]["entered"], 6);
    EXPECT_EQ(dump["devtools"]["developerPanel"]["reminders"], "TEST REMINDERS: ON");
    EXPECT_EQ(dump["devtools"]["fps"]["rect"], json::parse("[0, 150, 1080, 38]"));
    // Searches the raw text, not the parsed dump, so a leak in a key, a value or a log line is
    // caught.
    EXPECT_EQ(r.out.find("311223"), std::string::npos);
    EXPECT_EQ(r.err.find("311223"), std::string::npos);
}

}  // namespace
}  // namespace quillow
