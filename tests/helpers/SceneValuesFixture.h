#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

namespace quillow {

// A data folder holding a copy of the real scene values, with the world scenes registered on a
// headless host: a test spoils one values file and reads the error the scene load gives.
class SceneValuesFixture : public ::testing::Test {
  protected:
    SceneValuesFixture()
        : dir_(std::filesystem::temp_directory_path() /
               ("quillow-scene-values-" + std::to_string(::getpid()))) {
        ResetGameStatics();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "scenes");
        for (const auto& entry : std::filesystem::directory_iterator(SourceScenes())) {
            std::filesystem::copy_file(entry.path(), dir_ / "scenes" / entry.path().filename());
        }
        RegisterWorldScenes(host_.engine(), dir_);
    }
    ~SceneValuesFixture() override {
        host_.engine().UnloadScene();
        ResetGameStatics();
        std::filesystem::remove_all(dir_);
    }
    static std::filesystem::path SourceScenes() {
        return std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "scenes";
    }
    std::filesystem::path Values(const std::string& file) const { return dir_ / "scenes" / file; }
    // Writes the real values file FILE (a name in the scenes folder) with one text replaced.
    void ReplaceInValues(const std::string& file, const std::string& from, const std::string& to) {
        std::ifstream in(SourceScenes() / file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(Values(file)) << text;
    }
    // What loading the first world says went wrong, or "" when it loads.
    std::string LoadError() {
        try {
            host_.engine().LoadScene("Factory0");
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir_;
    HeadlessHost host_;
};

}  // namespace quillow
