#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameBinding.h"
#include "platform/Clock.h"
#include "platform/PrefStore.h"
#include "platform/SaveLock.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {

// The game running headless for a script, as one player's process would run it, and able to
// restart as a new process: the same save folder, every static value reset, a fresh engine.
class GameSession {
  public:
    struct Options {
        // Where the save lives (<dataDir>/prefs.db); empty for a fresh temporary folder that is
        // removed when the session ends.
        std::filesystem::path dataDir;
        uint64_t seed = 1;
        LocalTime start;
        float frameSeconds = 1.0f / 60.0f;
        // What the headless configuration server serves; none: it is offline.
        std::optional<std::string> remoteDocument;
        // The save lives in memory only, for runs that need no save afterwards and no restart
        // (the simulator's cold starts): no folder, and no disk write each frame.
        bool memoryStore = false;
        // Draws the screen for the game's screen captures; the headless flat picture when empty.
        std::function<RgbImage(Engine&)> screenCapture;
    };

    // The save folder cannot be had: another program holds its lock, or the folder or its lock
    // file cannot be made. The message says which, and why.
    struct SaveUnavailable : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Cold start in the binding's first scene, then one frame. Throws SaveUnavailable when the
    // save is held by another program or cannot be locked, and std::runtime_error when it cannot
    // be opened or the binding has no scenes.
    GameSession(GameBinding game, Options options);
    // Quits the application (which commits the save) unless Finish() did, and removes a temporary
    // folder.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    HeadlessHost& host() { return *host_; }
    const HeadlessHost& host() const { return *host_; }
    Engine& engine() { return host_->engine(); }
    const GameBinding& game() const { return game_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    uint64_t seed() const { return options_.seed; }

    // Application quit, the process ends, the wall clock moves `seconds`, a new process starts
    // cold from the same save folder. Throws std::logic_error for a save kept in memory.
    void Restart(double seconds);

    // Writes one entry of the save by hand, at once. Until the next frame runs it is an edit
    // made while the game is not running: the next quit saves the game over the store as the
    // game left it and the edit is written again after that save, so it holds at the next
    // start. Once a frame has run it is an edit under the running game, whose saves win.
    void SetPref(const std::string& key, const PrefValue& value);

    // Application quit, as at the end of a player's process. False when the save could not be
    // written at this quit or at an earlier restart's; SaveProblem() then says why.
    bool Finish();
    const std::string& SaveProblem() const { return saveProblem_; }

    // How the rewarded videos that follow end; kept across restarts.
    void SetVideoOutcome(VideoOutcome outcome);
    // What the configuration server serves from its next fetch on (none: it is offline); kept
    // across restarts.
    void SetRemoteDocument(std::optional<std::string> document);

    // What the fakes recorded since the session began, across restarts, oldest first.
    std::vector<std::string> Events() const;
    std::vector<std::string> Sounds() const;
    std::vector<std::string> Haptics() const;
    // Every reminder scheduled, and how many times all pending ones were cancelled. The pending
    // reminders themselves outlive a restart, as a device keeps them after the game ends.
    std::vector<FakeNotifications::Scheduled> RemindersScheduled() const;
    int RemindersCancelled() const;

  private:
    void Start(LocalTime now);
    // Application quit, then the entries written by hand since the last frame; notes a save left
    // unwritten.
    void Quit();
    void ArchiveRecordings();

    GameBinding game_;
    Options options_;
    std::filesystem::path dataDir_;
    bool temporary_ = false;
    std::unique_ptr<SaveLock> lock_;
    std::unique_ptr<HeadlessHost> host_;
    bool finished_ = false;
    std::string saveProblem_;
    VideoOutcome videoOutcome_ = VideoOutcome::Watched;
    std::vector<std::string> pastEvents_;
    std::vector<std::string> pastSounds_;
    std::vector<std::string> pastHaptics_;
    std::vector<FakeNotifications::Scheduled> pendingReminders_;
    std::vector<FakeNotifications::Scheduled> pastReminders_;
    int pastCancels_ = 0;

    struct HandEdit {
        std::string key;
        std::optional<PrefValue> before;  // none: the key was absent
        PrefValue value;
    };
    // The entries written by hand since frame `editsFrame_` of the current process, oldest first.
    std::vector<HandEdit> edits_;
    int64_t editsFrame_ = -1;
};

}  // namespace quillow
