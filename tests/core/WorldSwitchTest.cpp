#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/SystemWorlds.h"
#include "helpers/BuildKind.h"
#include "helpers/WorldFixture.h"
#include "persistence/SaveManager.h"
#include "platform/Component.h"
#include "platform/Engine.h"

namespace quillow {
namespace {

// Asks for a world from its first frame's Start, the earliest step of a frame a component reaches,
// so that everything else in that frame runs after the request; notes the world index that the
// frame's last step sees.
struct SwitchAtStart : Behaviour<SwitchAtStart> {
    // The world to launch, or -1 to erase the save instead (which starts over in world 0).
    int world = 0;
    int* indexAtLateUpdate = nullptr;
    void Start() override {
        if (world < 0) {
            SaveManager::In->DeleteSave();
        } else {
            SystemWorlds::In->LaunchWorld(world);
        }
    }
    void LateUpdate() override { *indexAtLateUpdate = GameManager::currentIndexWorld; }
};

// Coarse frames so that a few seconds of play take few frames: every visit, repeating check and
// tween of those seconds still falls into one of them. The sanitizer build, several times slower
// at loading a scene, tries every third offset.
constexpr int kOffsetStride = kSanitizedBuild ? 3 : 1;

class WorldSwitchTest : public WorldFixture {
  protected:
    WorldSwitchTest() : WorldFixture(Options(0.1f)) { farmLife = true; }

    // Every world played a little: workers on the field, visitors paid from the profit track.
    void StoreProgress() {
        host.prefs().SetInt("QuillowTutorial", 3);
        for (int w = 0; w < 3; ++w) {
            const std::string i = std::to_string(w);
            host.prefs().SetString(i + "Coins", "2500");
            host.prefs().SetString(i + "SaveUpdates",
                                   i + "PROFIT=2," + i + "WORKER=4," + i + "FIELD=3,");
            host.prefs().SetInt(i + "Lvl", 4);
        }
    }

    // Plays `frames` frames in the current world, then asks for world `next` (-1: erases the save)
    // and runs the switch frame and the new world's first frame.
    void PlayThenSwitch(int frames, int next) {
        const int from = GameManager::currentIndexWorld;
        const std::string at = "world " + std::to_string(from) + " -> " +
                               (next < 0 ? "erase" : std::to_string(next)) + " after " +
                               std::to_string(frames) + " frames";
        host.Frames(frames);
        int indexAtLateUpdate = -1;
        auto* probe = Find("Canvas").AddComponent<SwitchAtStart>();
        probe->world = next;
        probe->indexAtLateUpdate = &indexAtLateUpdate;
        ASSERT_NO_THROW(host.Frame()) << at;
        EXPECT_EQ(indexAtLateUpdate, from) << at << ": the rest of the frame is the old world's";
        const int world = next < 0 ? 0 : next;
        ASSERT_EQ(host.engine().activeSceneName(), "Factory" + std::to_string(world)) << at;
        EXPECT_EQ(GameManager::currentIndexWorld, world) << at;
        ASSERT_NO_THROW(host.Frame()) << at;
        // Nothing of one world was written under another's keys.
        for (int w = 0; w < 3; ++w) {
            const std::string i = std::to_string(w);
            const std::string levels = host.prefs().GetString(i + "SaveUpdates");
            EXPECT_TRUE(levels.empty() || levels.rfind(i + "PROFIT=", 0) == 0)
                << at << ": " << levels;
        }
    }
};

TEST_F(WorldSwitchTest, ASwitchAskedForAtAnyFrameOfTheFirstSecondsRunsThatFrameInTheOldWorld) {
    StoreProgress();
    Load(0);
    // Four seconds of play: visits start, the visitors' check repeats each second, workers pick.
    // The worlds go round one way on even offsets and the other way on odd ones, so every world
    // is left at every offset and each other world is reached from it.
    for (int frames = 0; frames < 40 && !HasFatalFailure(); frames += kOffsetStride) {
        const int step = frames % 2 == 0 ? 1 : 2;
        for (int hop = 0; hop < 3 && !HasFatalFailure(); ++hop) {
            PlayThenSwitch(frames, (GameManager::currentIndexWorld + step) % 3);
        }
    }
}

TEST_F(WorldSwitchTest, AnEraseAskedForAtAnyFrameOfTheFirstSecondsOfWorldsOneAndTwo) {
    for (int frames = 0; frames < 30 && !HasFatalFailure(); frames += kOffsetStride) {
        for (int world = 1; world <= 2 && !HasFatalFailure(); ++world) {
            StoreProgress();
            Restart(world);
            PlayThenSwitch(frames, -1);
            EXPECT_FALSE(host.prefs().HasKey(std::to_string(world) + "Coins"));
        }
    }
}

}  // namespace
}  // namespace quillow
