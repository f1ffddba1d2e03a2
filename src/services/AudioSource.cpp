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

}  // namespace quillow
