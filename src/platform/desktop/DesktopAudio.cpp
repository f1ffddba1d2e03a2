#include "platform/desktop/DesktopAudio.h"

#include <spdlog/spdlog.h>

#include "platform/audio/SoundSynth.h"

namespace quillow {

DesktopAudio::DesktopAudio() : mixer_(44100), device_(mixer_) {
    synth_ = std::thread([this] {
        const SoundSynth synth(mixer_.SampleRate());
        for (std::string_view name : SoundSynth::ClipNames()) {
            mixer_.AddClip(name, synth.Render(name));
        }
        mixer_.AddClip(kMusicClip, synth.RenderMusic());
        ready_.store(true);
    });
}

DesktopAudio::~DesktopAudio() {
    if (synth_.joinable()) {
        synth_.join();
    }
    device_.Close();
}

bool DesktopAudio::OpenDevice() {
    return device_.Open();
}

void DesktopAudio::SetDevicePaused(bool paused) {
    device_.SetPaused(paused);
}

void DesktopAudio::WaitUntilReady() {
    if (synth_.joinable()) {
        synth_.join();
    }
    Update();
}

void DesktopAudio::Update() {
    if (pendingLoop_ && ready_.load()) {
        Loop loop = std::move(*pendingLoop_);
        pendingLoop_.reset();
        PlayLoop(loop.source, loop.clip, loop.volume);
    }
}

void DesktopAudio::PlayOneShot(int source, const std::string& clip, float volume) {
    if (!mixer_.Play(clip, volume, source) && ready_.load() && warned_.insert(clip).second) {
        spdlog::warn("no sound clip named \"{}\"", clip);
    }
}

void DesktopAudio::PlayLoop(int source, const std::string& clip, float volume) {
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

void DesktopAudio::StopSource(int source) {
    if (pendingLoop_ && pendingLoop_->source == source) {
        pendingLoop_.reset();
    }
    mixer_.StopSource(source);
    if (musicSource_ == source) {
        mixer_.StopMusic();
        musicSource_.reset();
    }
}

void DesktopAudio::SetVolume(int source, float volume) {
    mixer_.SetSourceVolume(source, volume);
}

void DesktopAudio::SetMute(int source, bool mute) {
    mixer_.SetSourceMute(source, mute);
}

void DesktopAudio::Pause(int source) {
    mixer_.PauseSource(source);
}

void DesktopAudio::Resume(int source) {
    mixer_.ResumeSource(source);
}

}  // namespace quillow
