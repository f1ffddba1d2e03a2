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
    // The clip Play starts, looping when `loop` is set (the music).
    std::string clip;
    bool loop = false;
    bool playOnAwake = false;

    void PlayOneShot(const std::string& clip);
    void SetVolume(float value);
    float volume() const { return volume_; }

    void Play();
    void Stop();
    // Holds the source where it is; UnPause carries on from there.
    void Pause();
    void UnPause();
    void SetMute(bool value);
    bool mute() const { return mute_; }
    // True from Play until Stop, paused or not.
    bool isPlaying() const { return playing_; }

    void Start() override;

  private:
    float volume_ = 1.0f;
    bool mute_ = false;
    bool playing_ = false;
};

}  // namespace quillow
