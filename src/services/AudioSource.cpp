/*
 * Passes playback, volume and mute requests for one numbered source to the platform's audio
 * output. Volume, mute and the playing flag are also kept here and set whether or not an output
 * exists, so the getters answer from these fields and not from the device.
 */
#include "services/AudioSource.h"

#include "platform/Platform.h"

namespace quillow {

void AudioSource::PlayOneShot(const std::string& clip) {
    if (AudioOutput* audio = platform().audio) {
        audio->PlayOneShot(source, clip, 1.0f);
    }
}

void AudioSource::SetVolume(float value) {
    volume_ = value;
    if (AudioOutput* audio = platform().audio) {
        audio->SetVolume(source, value);
    }
}

void AudioSource::Start() {
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::Play() {
    playing_ = true;
    AudioOutput* audio = platform().audio;
    if (audio == nullptr || clip.empty()) {
        return;
    }
    // Resuming first keeps a source held by an earlier Pause from holding the new clip too. An
    // empty clip returns before this, with isPlaying already true.
    audio->Resume(source);
    if (loop) {
        audio->PlayLoop(source, clip, 1.0f);
    } else {
        audio->PlayOneShot(source, clip, 1.0f);
    }
}

void AudioSource::Stop() {
    playing_ = false;
    if (AudioOutput* audio = platform().audio) {
        audio->StopSource(source);
    }
}

void AudioSource::Pause() {
    if (AudioOutput* audio = platform().audio) {
        audio->Pause(source);
    }
}

void AudioSource::UnPause() {
    if (AudioOutput* audio = platform().audio) {
        audio->Resume(source);
    }
}

void AudioSource::SetMute(bool value) {
    mute_ = value;
    if (AudioOutput* audio = platform().audio) {
        audio->SetMute(source, value);
    }
}

}  // namespace quillow
