#include "platform/desktop/DesktopAudio.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <spdlog/spdlog.h>

#include <utility>
#include <vector>

#include "platform/audio/SoundSynth.h"

namespace quillow {

namespace {

// The synthesis runs only on time no other thread wants, so on one core it never slows a frame.
void RunAtIdlePriority() {
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0) {
        spdlog::debug("the sound synthesis runs at normal priority");
    }
}

}  // namespace

DesktopAudio::DesktopAudio() : mixer_(44100), device_(mixer_) {
    synth_ = std::thread([this] {
        RunAtIdlePriority();
        const SoundSynth synth(mixer_.SampleRate(), &stopping_);
        for (std::string_view name : SoundSynth::ClipNames()) {
            std::vector<float> samples = synth.Render(name);
            if (stopping_.load()) {
                return;
            }
            mixer_.AddClip(name, std::move(samples));
        }
        std::vector<float> music = synth.RenderMusic();
        if (stopping_.load()) {
            return;
        }
        mixer_.AddClip(kMusicClip, std::move(music));
        ready_.store(true);
    });
}

DesktopAudio::~DesktopAudio() {
    stopping_.store(true);
    if (synth_.joinable()) {
        synth_.join();
    }
    if (opener_.joinable()) {
        opener_.join();
    }
    device_.Close();
}

void DesktopAudio::OpenDevice() {
    if (opener_.joinable()) {
        return;
    }
    opener_ = std::thread([this] {
        const bool open = device_.Open();
        {
            const std::lock_guard<std::mutex> lock(deviceMutex_);
            deviceOpen_ = open;
            if (open && devicePaused_) {
                device_.SetPaused(true);
            }
        }
        // SDL keeps per-thread state (its error text) that it frees only for threads it made.
        SDL_TLSCleanup();
    });
}

void DesktopAudio::SetDevicePaused(bool paused) {
    const std::lock_guard<std::mutex> lock(deviceMutex_);
    devicePaused_ = paused;
    if (deviceOpen_) {
        device_.SetPaused(paused);
    }
}

bool DesktopAudio::deviceOpen() const {
    const std::lock_guard<std::mutex> lock(deviceMutex_);
    return deviceOpen_;
}

bool DesktopAudio::devicePaused() const {
    const std::lock_guard<std::mutex> lock(deviceMutex_);
    return deviceOpen_ && device_.IsPaused();
}

void DesktopAudio::WaitUntilReady() {
    if (synth_.joinable()) {
        synth_.join();
    }
    if (opener_.joinable()) {
        opener_.join();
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
