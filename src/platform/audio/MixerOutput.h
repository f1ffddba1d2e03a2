#pragma once

#include <atomic>
#include <optional>
#include <set>
#include <string>

#include "platform/Services.h"
#include "platform/audio/Mixer.h"

namespace quillow {

// The game's audio sources on the software mixer, for a back end whose clips are synthesised
// after start (the 17 effects named as the game's Sounds, and the looping music, clip "Music"):
// a loop asked for before its clip exists starts once it does (Update), and one-shots asked for
// before theirs are dropped. Once every clip is in (SetReady), a clip that is still unknown is a
// mistake, logged once by name. Every one-shot gets its own voice; each source keeps its own
// volume, mute and pause. The back end feeds Mix of mixer() to its sound device.
class MixerOutput : public AudioOutput {
  public:
    static constexpr const char* kMusicClip = "Music";

    explicit MixerOutput(int sampleRate) : mixer_(sampleRate) {}

    Mixer& mixer() { return mixer_; }
    // May be called from the thread that adds the clips.
    void SetReady() { ready_.store(true); }
    bool ready() const { return ready_.load(); }
    // Starts a loop that waited for its clip; call once a frame.
    void Update();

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
    std::atomic<bool> ready_{false};
    std::optional<Loop> pendingLoop_;
    std::optional<int> musicSource_;
    std::set<std::string> warned_;
};

}  // namespace quillow
