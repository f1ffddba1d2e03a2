/*
 * Runs the world scene on a headless host and lets one test play several process runs in a row. A
 * test prepares the document, the store or the cache file, calls Start or Restart, and then reads
 * the components through the accessors, which need a loaded scene. Game statics are reset before
 * the first scene and after each unload, so a run inherits nothing but the store and the data
 * folder.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/ConfigHandler.h"
#include "config/ConfigManager.h"
#include "config/RemoteConfigLoader.h"
#include "helpers/ScratchFolder.h"
#include "helpers/WorldFixture.h"

namespace quillow {

// The world scene on a host with a real data folder, so the configuration cache is written.
class ConfigWorldFixture : public ::testing::Test {
  protected:
    ConfigWorldFixture() : host(MakeOptions(folder_)) {
        ResetGameStatics();
        RegisterWorldScenes(host.engine(), QUILLOW_SOURCE_DATA_DIR);
    }
    ~ConfigWorldFixture() override {
        host.engine().UnloadScene();
        ResetGameStatics();
    }
    static HeadlessHost::Options MakeOptions(const ScratchFolder& folder) {
        HeadlessHost::Options options;
        options.dataDir = folder.path;
        return options;
    }

    // A cold start in world 0 and its first frame.
    void Start() {
        host.engine().LoadScene("Factory0");
        host.Frame();
    }
    // The next process: statics cleared, store and data folder kept.
    void Restart() {
        host.engine().UnloadScene();
        ResetGameStatics();
        Start();
    }
    GameObject& ConfigObject() { return *host.engine().scene()->Find("RemoteConfig"); }
    ConfigManager& manager() { return *ConfigObject().GetComponent<ConfigManager>(); }
    ConfigHandler& handler() { return *ConfigObject().GetComponent<ConfigHandler>(); }
    RemoteConfigLoader& loader() { return *ConfigObject().GetComponent<RemoteConfigLoader>(); }
    std::string debugText() { return manager().debugText->text; }
    std::filesystem::path CacheFile() const { return folder_.path / ConfigManager::kCacheFile; }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // start reads it. Binary mode keeps the bytes exact for comparison with ReadCache.
    void WriteCache(const std::string& text) {
        std::ofstream(CacheFile(), std::ios::binary) << text;
    }
    std::string ReadCache() const {
        std::ifstream in(CacheFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Must stay declared before host: the host is built from this folder's path and is destroyed
    // before the folder.
    ScratchFolder folder_;
    HeadlessHost host;
};

}  // namespace quillow
