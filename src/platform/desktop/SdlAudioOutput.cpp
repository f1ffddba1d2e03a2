/*
 * Lets SDL pull stereo float frames out of a Mixer from its audio callback. Open starts the audio
 * subsystem if it is not yet running, opens a device and unpauses it; Close undoes those steps in
 * reverse order. A nonzero device_ marks an open device for the other methods, and failed_ makes
 * the first failure final, so later calls to Open return false at once.
 */
#include "platform/desktop/SdlAudioOutput.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/audio/Mixer.h"

namespace quillow {

namespace {

void FillFromMixer(void* userdata, Uint8* stream, int len) {
    // len counts bytes and one stereo frame takes 8, so 8192 bytes make 1024 frames.
    const int frames = len / static_cast<int>(2 * sizeof(float));
    static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(Mixer& mixer) : mixer_(mixer) {}

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

bool SdlAudioOutput::Open() {
    if (device_ != 0) {
        return true;
    }
    if (failed_) {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failed_ = true;
            spdlog::warn("No audio output ({}); the game plays on without sound", SDL_GetError());
            return false;
        }
        // Close quits the subsystem only if this object started it, leaving audio that was already
        // running untouched.
        startedSubsystem_ = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = mixer_.SampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    // About 23 ms at 44.1 kHz: short enough that a tap and its sound feel simultaneous.
    wanted.samples = 1024;
    wanted.callback = FillFromMixer;
    wanted.userdata = &mixer_;
    SDL_AudioSpec obtained{};
    // The last 0 allows no format changes, so the callback can rely on the wanted format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        failed_ = true;
        spdlog::warn("No audio output ({}); the game plays on without sound", SDL_GetError());
        if (startedSubsystem_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            startedSubsystem_ = false;
        }
        return false;
    }
    // SDL opens a device paused; the callback starts running here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (startedSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSubsystem_ = false;
    }
}

void SdlAudioOutput::SetPaused(bool paused) {
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
}

bool SdlAudioOutput::IsPaused() const {
    return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PAUSED;
}

}  // namespace quillow
