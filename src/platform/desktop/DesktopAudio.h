#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Services.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MixerOutput.h"
#include "platform/desktop/SdlAudioOutput.h"

namespace quillow {

// The game's audio sources on the software mixer and the SDL audio device. The clips are
// synthesised at start on a helper thread of the lowest priority, effects first, so the first
// frame does not wait for them even on one core. The device is opened on a second helper thread,
// since looking for one can take a tenth of a second or more. Closing stops a synthesis under way
// at once. Without an audio device everything still works, silently (one line is logged).
class DesktopAudio : public MixerOutput {
  public:
    DesktopAudio();
    ~DesktopAudio() override;
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    // Starts opening the device on a helper thread (none found is logged once).
    void OpenDevice();
    // Stops or restarts the device while the application is paused; a device still being opened
    // starts in that state.
    void SetDevicePaused(bool paused);
    // Whether the helper thread has opened the device, and whether it is stopped (tests).
    bool deviceOpen() const;
    bool devicePaused() const;
    // Blocks until every clip has been synthesised and the device opened, or not (tests,
    // benchmarks).
    void WaitUntilReady();

  private:
    SdlAudioOutput device_;
    std::thread synth_;
    std::thread opener_;
    // Guards the device's state between the opener and the game's thread; never held while the
    // device is being opened.
    mutable std::mutex deviceMutex_;
    bool deviceOpen_ = false;
    bool devicePaused_ = false;
    // Closing during start-up stops the synthesis at the next clip instead of waiting for all.
    std::atomic<bool> stopping_{false};
};

}  // namespace quillow
