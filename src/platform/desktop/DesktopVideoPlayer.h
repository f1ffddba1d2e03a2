#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/Letterbox.h"
#include "platform/VideoPlayer.h"

namespace quillow {

class SceneRenderer;

// The window's rewarded videos: the built-in player, fed the window's events and drawn by its
// renderer. While it shows, it takes every pointer and key event of the window.
class DesktopVideoPlayer : public VideoPlayer {
  public:
    using VideoPlayer::Draw;
    using VideoPlayer::VideoPlayer;

    // Takes the event while a video shows: a click or tap on the close control, Escape or the
    // back key closes it; every other pointer and key event is swallowed. False when nothing
    // shows.
    bool HandleEvent(const SDL_Event& event, const Letterbox& windowBox);
    bool Draw(SceneRenderer& renderer, const Letterbox& box);
};

}  // namespace quillow
