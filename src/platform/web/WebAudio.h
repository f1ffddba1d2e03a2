#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/MixerOutput.h"
#include "platform/audio/SoundSynth.h"

namespace quillow {

// The game's audio sources in the page: the software mixer pulled by Web Audio on the page's
// thread (src/platform/web/js/audio.js). Browsers start sound only after the player has touched
// the page, so the audio context is made at the first gesture; before that nothing is mixed. The
// clips are synthesised by a worker of their own (quillow-synth.js) so that no frame waits for
// them; where workers cannot run, they are synthesised here, one a frame, after the first frame.
// While the page is hidden, or muted with M, the context is suspended: nothing sounds and
// nothing is mixed.
class WebAudio : public MixerOutput {
  public:
    static constexpr int kSampleRate = 44100;

    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    // Once a frame: starts the synthesis after the first frame, goes on with it where there is no
    // worker, and starts a loop that waited for its clip.
    void Tick();
    // Suspends the audio context while the game is paused.
    void SetPaused(bool paused);

    // --- from the page (src/platform/web/js/audio.js) ---
    // A buffer for `count` samples of a clip coming from the worker, kept until AddStaged.
    float* Stage(int count);
    void AddStaged(const std::string& name);
    // The worker has delivered every clip (`ok`), or failed: the rest is synthesised here.
    void SynthesisEnded(bool ok);
    // `frames` stereo frames mixed now, interleaved.
    const float* Mix(int frames);

  private:
    bool started_ = false;
    // Set when the clips still missing are synthesised on this thread.
    std::unique_ptr<SoundSynth> fallback_;
    std::vector<float> staged_;
    std::vector<float> mixed_;
};

}  // namespace quillow
