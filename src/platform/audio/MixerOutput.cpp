/*
 * Passes the game's audio calls on to the mixer and holds at most one loop whose clip the mixer
 * does not know yet. PlayLoop parks that request, a later one replaces it, StopSource cancels it,
 * and Update plays it once ready_ is set.
 */
#include "platform/audio/MixerOutput.h"

#include <spdlog/spdlog.h>

#include <utility>

namespace quillow {

void MixerOutput::Update() {
    if (pendingLoop_ && ready_.load()) {
        // Taken out before the call because PlayLoop resets pendingLoop_ and then still reads its
        // clip reference, which would dangle if it pointed into the optional.
        Loop loop = std::move(*pendingLoop_);
        pendingLoop_.reset();
        PlayLoop(loop.source, loop.clip, loop.volume);
    }
}

void MixerOutput::PlayOneShot(int source, const std::string& clip, float volume) {
    if (!mixer_.Play(clip, volume, source) && ready_.load() && warned_.insert(clip).second) {
        spdlog::warn("no sound clip named \"{}\"", clip);
    }
}

void MixerOutput::PlayLoop(int source, const std::string& clip, float volume) {
    if (mixer_.ClipId(clip) < 0) {
        if (!ready_.load()) {
            pendingLoop_ = Loop{source, clip, volume};
        } else if (warned_.insert(clip).second) {
            spdlog::warn("no sound clip named \"{}\"", clip);
        }
        return;
    }
    pendingLoop_.reset();
    musicSource_ = source;
    mixer_.PlayMusic(clip, volume, source);
}

void MixerOutput::StopSource(int source) {
    if (pendingLoop_ && pendingLoop_->source == source) {
        pendingLoop_.reset();
    }
    mixer_.StopSource(source);
    // Only the source that last started the music ends it.
    if (musicSource_ == source) {
        mixer_.StopMusic();
        musicSource_.reset();
    }
}

void MixerOutput::SetVolume(int source, float volume) {
    mixer_.SetSourceVolume(source, volume);
}

void MixerOutput::SetMute(int source, bool mute) {
    mixer_.SetSourceMute(source, mute);
}

void MixerOutput::Pause(int source) {
    mixer_.PauseSource(source);
}

void MixerOutput::Resume(int source) {
    mixer_.ResumeSource(source);
}

}  // namespace quillow
