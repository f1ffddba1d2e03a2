#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillow {

// Software mixer behind the game's audio sources: mono clips in, interleaved stereo float out.
// Each one-shot gets its own voice so repeated sounds overlap; one looping voice carries the
// music. A source is just an id with a volume, a mute flag and a paused flag, created on first
// use at full volume.
// A std::mutex guards all state: Mix holds it for one short block, so Play waits microseconds.
// Why not SDL2_mixer: its volumes step in 129 levels at once (ours glide, so a change never
// clicks), a sound asked for when every channel is busy is dropped (ours takes the oldest voice),
// its music comes only from a decoded file, not from samples made at start, a source would be a
// group of channels paused and turned down one by one, and a loud moment is clipped, where our
// limiter bends it.
class Mixer {
  public:
    static constexpr int kDefaultMaxVoices = 32;
    // Changes of a source's gain glide over this time instead of stepping, which would click.
    static constexpr double kGainRampSeconds = 0.005;
    // The music fades in when started and out when stopped over this time.
    static constexpr double kMusicFadeSeconds = 0.05;
    // The limiter passes samples below the threshold untouched and bends louder ones toward the
    // ceiling, which they never pass.
    static constexpr float kLimiterThreshold = 0.8f;
    static constexpr float kLimiterCeiling = 0.98f;

    explicit Mixer(int sampleRate = 44100, int maxVoices = kDefaultMaxVoices);

    int SampleRate() const { return sampleRate_; }

    // Stores a clip of mono samples at the mixer's rate and returns its id; a name already taken
    // is replaced in place (voices playing it continue on the new samples) and keeps its id.
    int AddClip(std::string_view name, std::vector<float> samples);
    // The id of the clip of that name, or -1.
    int ClipId(std::string_view name) const;

    // Starts a new one-shot voice of the clip on the source; when every voice is busy the oldest
    // one is dropped. Volume is clamped to 0..1. Returns false (and plays nothing) for an unknown
    // or empty clip.
    bool Play(int clipId, float volume = 1.0f, int sourceId = 0);
    bool Play(std::string_view clipName, float volume = 1.0f, int sourceId = 0);

    // Loops the clip as the music on the source, replacing any music already playing.
    bool PlayMusic(int clipId, float volume = 1.0f, int sourceId = 1);
    bool PlayMusic(std::string_view clipName, float volume = 1.0f, int sourceId = 1);
    // Fades the music out; it is gone once the fade has been mixed.
    void StopMusic();
    bool IsMusicPlaying() const;

    // Source volume is clamped to 0..1; a muted source keeps playing in silence.
    void SetSourceVolume(int sourceId, float volume);
    float SourceVolume(int sourceId) const;
    void SetSourceMute(int sourceId, bool muted);
    bool SourceMuted(int sourceId) const;
    // A paused source's voices (and its music) hold their place until it is resumed.
    void PauseSource(int sourceId);
    void ResumeSource(int sourceId);
    bool SourcePaused(int sourceId) const;
    // Ends every one-shot voice of the source at once.
    void StopSource(int sourceId);

    // One-shot voices currently alive (the music is not counted).
    int ActiveVoices() const;

    // Writes `frames` interleaved stereo frames (2 * frames floats) into out, replacing its
    // contents.
    void Mix(float* out, int frames);

    // The limiter's curve: identity below the threshold, then a smooth bend up to the ceiling.
    static float Limit(float sample);

  private:
    struct Source {
        float volume = 1.0f;
        bool muted = false;
        bool paused = false;
        // The gain actually applied at the end of the last mixed block, gliding toward the target.
        float appliedGain = 1.0f;
        bool heard = false;
    };
    struct Voice {
        int clip = -1;
        int source = 0;
        float volume = 1.0f;
        size_t position = 0;
    };
    struct Music {
        int clip = -1;
        int source = 1;
        float volume = 1.0f;
        size_t position = 0;
        float fade = 0.0f;
        bool stopping = false;
    };

    Source& SourceFor(int sourceId);
    // A source falling silent forgets its gain glide, so the next voice starts at the set level.
    void WakeSource(int sourceId);
    bool Sounding(int sourceId) const;
    const Source* FindSource(int sourceId) const;

    int sampleRate_;
    int maxVoices_;
    mutable std::mutex mutex_;
    std::vector<std::vector<float>> clips_;
    std::map<std::string, int, std::less<>> clipIds_;
    std::map<int, Source> sources_;
    // Oldest first, so dropping the oldest voice erases the front.
    std::vector<Voice> voices_;
    Music music_;
    std::vector<float> scratch_;
};

}  // namespace quillow
