#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/Lvl.h"
#include "core/UIUpdateBehavior.h"
#include "core/UpdateData.h"
#include "farm/BehaviorBanker.h"
#include "farm/GameData.h"
#include "farm/Plant.h"
#include "farm/VisitorQueue.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

namespace quillow {

// A headless host with the world scenes registered from the repository's data folder; every test
// starts and ends with the game's statics cleared, as in a fresh process.
class WorldFixture : public ::testing::Test {
  protected:
    WorldFixture() : WorldFixture(Options()) {}
    explicit WorldFixture(HeadlessHost::Options options) : host(std::move(options)) {
        ResetGameStatics();
        RegisterWorldScenes(host.engine(), QUILLOW_SOURCE_DATA_DIR);
    }
    ~WorldFixture() override {
        host.engine().UnloadScene();
        ResetGameStatics();
    }

    static HeadlessHost::Options Options(float frameSeconds = 1.0f / 60.0f) {
        HeadlessHost::Options options;
        options.frameSeconds = frameSeconds;
        return options;
    }

    void Load(int world = 0) {
        host.engine().LoadScene("Factory" + std::to_string(world));
        if (!farmLife) {
            QuietFarmLife();
        }
    }
    // Stops the visitors and the banker, whose payments would blur the exact balances that most
    // tests check; the farm-life tests set `farmLife` before loading.
    void QuietFarmLife() {
        if (auto* queue = scene().FindObjectOfType<VisitorQueue>()) {
            queue->SetEnabled(false);
        }
        if (auto* banker = scene().FindObjectOfType<BehaviorBanker>()) {
            banker->SetEnabled(false);
        }
    }
    // The scene as the next process start finds it: statics cleared, store kept.
    void Restart(int world = 0) {
        host.engine().UnloadScene();
        ResetGameStatics();
        Load(world);
    }

    Scene& scene() { return *host.engine().scene(); }
    GameManager& game() { return *GameManager::In; }
    GameObject& Find(const std::string& path) {
        GameObject* o = scene().Find(path);
        if (o == nullptr) {
            throw std::runtime_error("no object " + path);
        }
        return *o;
    }
    GameObject& Cell(int i) { return *GameData::In->rootCells->GetChild(i); }
    Plant& PlantAt(int i) { return *Cell(i).GetComponent<Plant>(); }
    UpdateData::Update& Track(const std::string& name) {
        return UpdateData::In->Track(std::to_string(GameManager::currentIndexWorld) + name);
    }
    GameObject& Control(const std::string& name) {
        return Find(std::to_string(GameManager::currentIndexWorld) + name);
    }
    std::string TextOf(const std::string& path) { return Find(path).GetComponent<Text>()->text; }
    int CountSound(const std::string& clip) const {
        int n = 0;
        for (const auto& play : host.audio.plays) {
            n += play.clip == clip ? 1 : 0;
        }
        return n;
    }
    // Taps a flying box after moving it over the middle of the field, where no control lies above
    // it: a box starts its flight near the top or bottom edge, under the top bar or the upgrade
    // cards, which take the taps there.
    void TapBoxInTheOpen(GameObject& box) {
        box.localPosition = {0.0f, 40.0f};
        host.Tap(box);
    }
    // Every crop ripe at once, without waiting.
    void RipenAll(int stage = 3) {
        for (int i = 0; i < GameData::kCellCount; ++i) {
            PlantAt(i).CurrentStageGrowth = stage;
        }
    }

    HeadlessHost host;
    bool farmLife = false;
};

}  // namespace quillow
