#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

// One numbered source of the platform's audio output placed in the scene: every clip played on it
// follows its volume.
class AudioSource : public Behaviour<AudioSource> {
  public:
    // The platform's source number: 0 for sound effects, 1 for music.
    int source = 0;

    void PlayOneShot(const std::string& clip);
    void SetVolume(float value);
    float volume() const { return volume_; }

  private:
    float volume_ = 1.0f;
};

}  // namespace quillow
