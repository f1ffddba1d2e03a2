#pragma once

#include <cstdint>

namespace quillow {

class Mixer;

// Plays a Mixer through the default SDL audio device (float32 stereo at the mixer's rate, SDL
// converting if the device wants another format). Without a device the game plays on silently:
// Open logs one line and every later call does nothing.
// The mixer must outlive this object; the destructor closes the device before it returns.
class SdlAudioOutput {
  public:
    explicit SdlAudioOutput(Mixer& mixer);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Opens and starts the device; returns false when there is none (logged once, never retried).
    bool Open();
    void Close();
    bool IsOpen() const { return device_ != 0; }

    // Stops or restarts the device callback, e.g. while the application is paused.
    void SetPaused(bool paused);
    // True while an open device is stopped.
    bool IsPaused() const;

  private:
    Mixer& mixer_;
    uint32_t device_ = 0;
    bool startedSubsystem_ = false;
    bool failed_ = false;
};

}  // namespace quillow
