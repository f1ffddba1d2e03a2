/*
 * Mixes one-shot voices and a looping music track into stereo blocks, gliding volume changes so
 * they do not click. Play and PlayMusic attach a sound to a source; Mix later walks the sources,
 * advances the sounds on each and limits the sum. Mix visits only sources present in sources_, so
 * a sound needs its source entry first, which WakeSource creates. Public methods that touch shared
 * state lock mutex_ themselves, while the private helpers expect it to be held, since one thread
 * cannot lock a std::mutex twice.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillow {

namespace {

float Clamp01(float value) {
    // NaN compares false everywhere, so it lands on 0 rather than slipping through.
    if (!(value > 0.0f)) {
        return 0.0f;
    }
    return std::min(value, 1.0f);
}

// Muting and pausing both aim for silence; they differ in Mix, where only a paused source stops
// advancing its clips.
float TargetGain(bool muted, bool paused, float volume) {
    return (muted || paused) ? 0.0f : volume;
}

// Lands exactly on the target once within a step, so rounding never leaves a glide one frame long.
float Approach(float value, float target, float step) {
    // The exact landing matters to Mix, which compares gains and fades with 0.0f by equality to
    // hold paused sounds and to end the music.
    if (std::abs(target - value) <= step * 1.001f) {
        return target;
    }
    return value < target ? value + step : value - step;
}

}  // namespace

Mixer::Mixer(int sampleRate, int maxVoices) : sampleRate_(sampleRate), maxVoices_(maxVoices) {
    if (sampleRate <= 0) {
        throw std::invalid_argument("mixer sample rate must be positive");
    }
    if (maxVoices <= 0) {
        throw std::invalid_argument("mixer needs at least one voice");
    }
    // Play drops a voice before it would exceed maxVoices, so this capacity is enough and adding a
    // voice does not reallocate.
    voices_.reserve(maxVoices);
}

int Mixer::AddClip(std::string_view name, std::vector<float> samples) {
    std::lock_guard lock(mutex_);
    auto it = clipIds_.find(name);
    if (it != clipIds_.end()) {
        // A voice already past the end of a shorter replacement is removed by the next Mix, while
        // music in that position wraps to the start.
        clips_[it->second] = std::move(samples);
        return it->second;
    }
    // An id is an index into clips_. Clips are replaced but not removed, so an id stays valid for
    // the mixer's lifetime.
    const int id = static_cast<int>(clips_.size());
    clips_.push_back(std::move(samples));
    clipIds_.emplace(std::string(name), id);
    return id;
}

int Mixer::ClipId(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = clipIds_.find(name);
    return it == clipIds_.end() ? -1 : it->second;
}

bool Mixer::Play(int clipId, float volume, int sourceId) {
    std::lock_guard lock(mutex_);
    if (clipId < 0 || clipId >= static_cast<int>(clips_.size()) || clips_[clipId].empty()) {
        return false;
    }
    // Must come before the voice is added: once it is in voices_, Sounding returns true and the
    // gain would no longer be set to its target.
    WakeSource(sourceId);
    if (static_cast<int>(voices_.size()) >= maxVoices_) {
        voices_.erase(voices_.begin());
    }
    voices_.push_back(Voice{clipId, sourceId, Clamp01(volume), 0});
    return true;
}

bool Mixer::Play(std::string_view clipName, float volume, int sourceId) {
    // ClipId releases the lock before the other overload takes it again. An unknown name gives -1,
    // which that overload refuses.
    return Play(ClipId(clipName), volume, sourceId);
}

bool Mixer::PlayMusic(int clipId, float volume, int sourceId) {
    std::lock_guard lock(mutex_);
    if (clipId < 0 || clipId >= static_cast<int>(clips_.size()) || clips_[clipId].empty()) {
        return false;
    }
    WakeSource(sourceId);
    // Replaced music is cut off at once; the new track starts at position 0 with fade 0 and rises
    // from silence in Mix.
    music_ = Music{clipId, sourceId, Clamp01(volume), 0, 0.0f, false};
    return true;
}

bool Mixer::PlayMusic(std::string_view clipName, float volume, int sourceId) {
    return PlayMusic(ClipId(clipName), volume, sourceId);
}

void Mixer::StopMusic() {
    std::lock_guard lock(mutex_);
    // Only raises a flag, so IsMusicPlaying stays true until Mix finishes the fade. On a paused
    // source the fade is held too, and the music ends only after a resume.
    music_.stopping = true;
}

bool Mixer::IsMusicPlaying() const {
    std::lock_guard lock(mutex_);
    return music_.clip >= 0;
}

void Mixer::SetSourceVolume(int sourceId, float volume) {
    std::lock_guard lock(mutex_);
    SourceFor(sourceId).volume = Clamp01(volume);
}

float Mixer::SourceVolume(int sourceId) const {
    std::lock_guard lock(mutex_);
    const Source* source = FindSource(sourceId);
    // Reading does not create an entry; a source not used yet reports the default full volume.
    return source ? source->volume : 1.0f;
}

void Mixer::SetSourceMute(int sourceId, bool muted) {
    std::lock_guard lock(mutex_);
    SourceFor(sourceId).muted = muted;
}

bool Mixer::SourceMuted(int sourceId) const {
    std::lock_guard lock(mutex_);
    const Source* source = FindSource(sourceId);
    return source && source->muted;
}

void Mixer::PauseSource(int sourceId) {
    std::lock_guard lock(mutex_);
    // The gain still has to glide down, so the source's clips advance for a few more milliseconds
    // of mixing before they hold.
    SourceFor(sourceId).paused = true;
}

void Mixer::ResumeSource(int sourceId) {
    std::lock_guard lock(mutex_);
    SourceFor(sourceId).paused = false;
}

bool Mixer::SourcePaused(int sourceId) const {
    std::lock_guard lock(mutex_);
    const Source* source = FindSource(sourceId);
    return source && source->paused;
}

void Mixer::StopSource(int sourceId) {
    std::lock_guard lock(mutex_);
    // Cuts the voices without a glide. Music on the same source plays on, because it lives in
    // music_.
    std::erase_if(voices_, [sourceId](const Voice& v) { return v.source == sourceId; });
}

int Mixer::ActiveVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

Mixer::Source& Mixer::SourceFor(int sourceId) {
    return sources_[sourceId];
}

void Mixer::WakeSource(int sourceId) {
    Source& source = SourceFor(sourceId);
    // A silent source jumps to its set level, so a new sound does not fade in from an old gain. If
    // something already sounds there, the glide is left alone, as a jump would click.
    if (!Sounding(sourceId)) {
        source.appliedGain = TargetGain(source.muted, source.paused, source.volume);
    }
}

// Muted and paused sounds count as well, so their source keeps its glide.
bool Mixer::Sounding(int sourceId) const {
    if (music_.clip >= 0 && music_.source == sourceId) {
        return true;
    }
    return std::any_of(voices_.begin(), voices_.end(),
                       [sourceId](const Voice& v) { return v.source == sourceId; });
}

const Mixer::Source* Mixer::FindSource(int sourceId) const {
    auto it = sources_.find(sourceId);
    return it == sources_.end() ? nullptr : &it->second;
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) {
        return;
    }
    // Clears only the caller's buffer, so it needs no lock.
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    std::lock_guard lock(mutex_);
    // At 44100 Hz the ramp is 220.5 frames, so a change from 0 to 1 takes 221 steps. The lower
    // bound of one frame keeps the step at 1 or less for very low rates.
    const float gainStep =
        1.0f / std::max(1.0f, static_cast<float>(sampleRate_ * kGainRampSeconds));
    const float fadeStep =
        1.0f / std::max(1.0f, static_cast<float>(sampleRate_ * kMusicFadeSeconds));
    scratch_.resize(frames);

    for (auto& [sourceId, source] : sources_) {
        const float target = TargetGain(source.muted, source.paused, source.volume);
        const bool hasMusic = music_.clip >= 0 && music_.source == sourceId;
        if (!Sounding(sourceId)) {
            // Nothing sounds on it, so the next voice may start at the target gain unclicked.
            source.appliedGain = target;
            continue;
        }
        float gain = source.appliedGain;
        for (int i = 0; i < frames; ++i) {
            // The glide is worked out once per source and stored per frame, so its voices and
            // music all follow the same curve.
            gain = Approach(gain, target, gainStep);
            scratch_[i] = gain;
        }
        source.appliedGain = gain;
        // A paused source keeps sounding only until its gain has glided to silence, then holds.
        // (The flag is copied: clang 14, which builds the fuzz targets, cannot capture a binding.)
        const bool paused = source.paused;
        // True once a paused source has reached silence. A muted source at gain 0 is not held, so
        // its clips run on unheard.
        auto holding = [&](int i) { return paused && scratch_[i] == 0.0f; };

        for (Voice& voice : voices_) {
            if (voice.source != sourceId) {
                continue;
            }
            const std::vector<float>& clip = clips_[voice.clip];
            // A held frame advances i but not the position, so the voice later resumes at the same
            // sample. A clip that ends mid-block adds nothing to the remaining frames.
            for (int i = 0; i < frames && voice.position < clip.size(); ++i) {
                if (holding(i)) {
                    continue;
                }
                const float v = clip[voice.position++] * voice.volume * scratch_[i];
                out[2 * i] += v;
                out[2 * i + 1] += v;
            }
        }

        if (hasMusic) {
            const std::vector<float>& clip = clips_[music_.clip];
            for (int i = 0; i < frames && !clip.empty(); ++i) {
                if (holding(i)) {
                    continue;
                }
                music_.fade = Approach(music_.fade, music_.stopping ? 0.0f : 1.0f, fadeStep);
                // Checked before the read, which gives the loop and also covers a clip replaced by
                // a shorter one.
                if (music_.position >= clip.size()) {
                    music_.position = 0;
                }
                const float v = clip[music_.position++] * music_.volume * music_.fade * scratch_[i];
                out[2 * i] += v;
                out[2 * i + 1] += v;
                // Resetting clip to -1 marks the music as gone, so sources visited later in this
                // block do not pick it up.
                if (music_.stopping && music_.fade == 0.0f) {
                    music_ = Music{};
                    break;
                }
            }
        }
    }

    // Finished voices go only after all sources are mixed, so nothing is erased while voices_ is
    // being walked.
    std::erase_if(voices_, [this](const Voice& v) { return v.position >= clips_[v.clip].size(); });
    // Music whose clip was replaced by an empty one skips the loop above and could not fade out,
    // so it is dropped here.
    if (music_.clip >= 0 && clips_[music_.clip].empty()) {
        music_ = Music{};
    }
    for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i) {
        out[i] = Limit(out[i]);
    }
}

float Mixer::Limit(float sample) {
    const float magnitude = std::abs(sample);
    if (magnitude <= kLimiterThreshold) {
        return sample;
    }
    const float headroom = kLimiterCeiling - kLimiterThreshold;
    // The curve leaves the threshold with slope 1, so there is no kink where it starts. A sample
    // of 1.0 is 0.2 over with 0.18 of headroom: 0.8 + 0.18 * tanh(1.11) gives about 0.945. The
    // sign is put back afterwards, so both halves of a wave bend alike.
    const float bent =
        kLimiterThreshold + headroom * std::tanh((magnitude - kLimiterThreshold) / headroom);
    return std::copysign(bent, sample);
}

}  // namespace quillow
