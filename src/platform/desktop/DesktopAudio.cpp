/*
 * Fills a mixer with synthesised clips on one thread and opens the sound device on another, so
 * neither holds up the game's thread. The synthesis adds each clip as it is finished, the music
 * last, and then marks the output ready. The opener and SetDevicePaused share deviceOpen_ and
 * devicePaused_ under one mutex, so a pause asked for early still reaches the device once it is
 * open. Both threads use members of this object, so the destructor joins them before it closes the
 * device.
 */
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
    // SCHED_IDLE takes only priority 0, which the zeroed param supplies.
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0) {
        spdlog::debug("the sound synthesis runs at normal priority");
    }
}

}  // namespace

DesktopAudio::DesktopAudio() : MixerOutput(44100), device_(mixer()) {
    synth_ = std::thread([this] {
        RunAtIdlePriority();
        Mixer& mixer = this->mixer();
        const SoundSynth synth(mixer.SampleRate(), &stopping_);
        for (std::string_view name : SoundSynth::ClipNames()) {
            std::vector<float> samples = synth.Render(name);
            if (stopping_.load()) {
                return;
            }
            mixer.AddClip(name, std::move(samples));
        }
        std::vector<float> music = synth.RenderMusic();
        if (stopping_.load()) {
            return;
        }
        mixer.AddClip(kMusicClip, std::move(music));
        SetReady();
    });
}

DesktopAudio::~DesktopAudio() {
    // Set before the join: the synthesis polls this flag, and the join would otherwise wait for
    // the remaining clips and the music.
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
    // A second call does nothing, since assigning over a joinable std::thread would end the
    // program.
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

}  // namespace quillow
