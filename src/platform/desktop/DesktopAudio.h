#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/Services.h"
#include "platform/audio/Mixer.h"
#include "platform/desktop/SdlAudioOutput.h"

namespace quillow {

// The game's audio sources on the software mixer and the SDL audio device. The 17 effects (named
// as the game's Sounds) and the looping music (clip "Music") are synthesised at start on a
// helper thread of the lowest priority, effects first, so the first frame does not wait for them
// even on one core; a loop asked for before its clip exists starts once it does (Update), and
// one-shots asked for before theirs are dropped. The device is opened on a second helper thread,
// since looking for one can take a tenth of a second or more. Closing stops a synthesis under way
// at once. Every one-shot gets its own voice; each source keeps its own volume, mute and pause.
// Without an audio device everything still works, silently (one line is logged).
class DesktopAudio : public AudioOutput {
  public:
    static constexpr const char* kMusicClip = "Music";

    DesktopAudio();
    ~DesktopAudio() override;
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    // Starts opening the device on a helper thread (none found is logged once).
    void OpenDevice();
    // Stops or restarts the device while the application is paused; a device still being opened
    // starts in that state.
    void SetDevicePaused(bool paused);
    // Whether the helper thread has opened the device, and whether it is stopped (tests).
    bool deviceOpen() const;
    bool devicePaused() const;
    // Starts a loop that waited for its clip; call once a frame.
    void Update();
    // Blocks until every clip has been synthesised and the device opened, or not (tests,
    // benchmarks).
    void WaitUntilReady();
    bool ready() const { return ready_.load(); }

    Mixer& mixer() { return mixer_; }

    void PlayOneShot(int source, const std::string& clip, float volume) override;
    void PlayLoop(int source, const std::string& clip, float volume) override;
    void StopSource(int source) override;
    void SetVolume(int source, float volume) override;
    void SetMute(int source, bool mute) override;
    void Pause(int source) override;
    void Resume(int source) override;

  private:
    struct Loop {
        int source;
        std::string clip;
        float volume;
    };

    Mixer mixer_;
    SdlAudioOutput device_;
    std::thread synth_;
    std::thread opener_;
    // Guards the device's state between the opener and the game's thread; never held while the
    // device is being opened.
    mutable std::mutex deviceMutex_;
    bool deviceOpen_ = false;
    bool devicePaused_ = false;
    std::atomic<bool> ready_{false};
    // Closing during start-up stops the synthesis at the next clip instead of waiting for all.
    std::atomic<bool> stopping_{false};
    std::optional<Loop> pendingLoop_;
    std::optional<int> musicSource_;
    std::set<std::string> warned_;
};

}  // namespace quillow
