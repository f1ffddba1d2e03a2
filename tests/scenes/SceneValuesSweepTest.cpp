#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "helpers/BuildKind.h"
#include "helpers/SceneValuesFixture.h"

// Every number of every scene values file, replaced in turn by values the file's author never
// meant: the first world either refuses to load, naming the file, or loads and plays on with a
// finite, non-negative balance. Nothing may crash, hang, or throw once the world runs.

namespace quillow {
namespace {

class SceneValuesSweepTest : public SceneValuesFixture,
                             public ::testing::WithParamInterface<std::string> {};

void NumbersIn(const nlohmann::json& node, const nlohmann::json::json_pointer& at, bool inValue,
               std::vector<nlohmann::json::json_pointer>& out) {
    if (node.is_object()) {
        for (const auto& [key, child] : node.items()) {
            NumbersIn(child, at / key, inValue || key == "value", out);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            NumbersIn(node[i], at / i, inValue, out);
        }
    } else if (node.is_number() && inValue) {
        out.push_back(at);
    }
}

TEST_P(SceneValuesSweepTest, ASpoiledNumberFailsTheLoadOrPlaysOn) {
    const std::string file = GetParam();
    std::ifstream in(SourceScenes() / file);
    const nlohmann::json original = nlohmann::json::parse(in);
    std::vector<nlohmann::json::json_pointer> numbers;
    NumbersIn(original, nlohmann::json::json_pointer(), false, numbers);
    ASSERT_FALSE(numbers.empty());
    const nlohmann::json spoilers[] = {-1, 0, 0.5, 1e9, 1e308, -1e308};
    const size_t spoilerCount = std::size(spoilers);
    for (size_t n = 0; n < numbers.size(); ++n) {
        const auto& pointer = numbers[n];
        for (size_t k = 0; k < spoilerCount; ++k) {
            // The sanitizer build tries each number with a third of the spoilers, a different
            // third for the next number, so every spoiler still meets every file.
            if (kSanitizedBuild && (n + k) % 3 != 0) {
                continue;
            }
            const nlohmann::json& spoiler = spoilers[k];
            nlohmann::json spoiled = original;
            spoiled[pointer] = spoiler;
            std::ofstream(Values(file)) << spoiled.dump();
            const std::string what = file + pointer.to_string() + " = " + spoiler.dump();
            SCOPED_TRACE(what);
            HeadlessHost host;
            ResetGameStatics();
            RegisterWorldScenes(host.engine(), dir_);
            bool loaded = false;
            try {
                host.engine().LoadScene("Factory0");
                loaded = true;
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            }
            if (loaded) {
                // Half a second starts every component and runs its steps for 30 frames; a hang
                // is left to the test runner's time limit.
                EXPECT_NO_THROW(host.RunSeconds(0.5));
                const double coins = GameManager::In != nullptr ? GameManager::In->coins : -1.0;
                EXPECT_TRUE(std::isfinite(coins) && coins >= 0.0) << "balance " << coins;
            }
            host.engine().UnloadScene();
            ResetGameStatics();
        }
        std::ofstream(Values(file)) << original.dump();
    }
}

// Every values file the scenes have, found when the tests are listed.
std::vector<std::string> ValuesFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "scenes")) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

INSTANTIATE_TEST_SUITE_P(Files, SceneValuesSweepTest, ::testing::ValuesIn(ValuesFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace quillow
