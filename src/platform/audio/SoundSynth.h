#pragma once

#include <array>
#include <atomic>
#include <string_view>
#include <vector>

namespace quillow {

// Renders the game's sound effects and its background music as mono float PCM, so the game ships
// no audio files. Every render is deterministic: the same name and sample rate give the same
// samples. Effects start and end on silence, carry no DC offset and peak at or below 0.9.
class SoundSynth {
  public:
    static constexpr int kClipCount = 17;
    // Length of one pass of the music; the last sample runs straight on into the first.
    static constexpr double kMusicSeconds = 24.0;

    // Throws std::invalid_argument for a sample rate outside 8000 to 192000 Hz. Once `*stop` is
    // set (it must outlive the synth), a render under way ends at once with unfinished samples,
    // to be thrown away: closing the game never waits for a clip.
    explicit SoundSynth(int sampleRate = 44100, const std::atomic<bool>* stop = nullptr);

    int SampleRate() const { return sampleRate_; }

    // The clip names, indexed by the value of the game's Sounds enumeration.
    static const std::array<std::string_view, kClipCount>& ClipNames();

    // Renders the effect of that name (case matters); throws std::invalid_argument for any other.
    std::vector<float> Render(std::string_view name) const;

    // Renders one seamless pass of the music, meant to be played on a loop at a modest volume.
    std::vector<float> RenderMusic() const;

  private:
    int sampleRate_;
    const std::atomic<bool>* stop_;
};

}  // namespace quillow
