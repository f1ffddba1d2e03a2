/*
 * Translates the window's SDL events into the video player's pointer and key calls, with positions
 * in canvas coordinates, and draws the player through the scene renderer's painter. HandleEvent
 * returns false at once when no video shows, which leaves the event to the caller.
 */
#include "platform/desktop/DesktopVideoPlayer.h"

#include "platform/Input.h"
#include "platform/desktop/SceneRenderer.h"

namespace quillow {

bool DesktopVideoPlayer::HandleEvent(const SDL_Event& event, const Letterbox& windowBox) {
    if (!showing()) {
        return false;
    }
    auto mouse = [&](int x, int y) {
        return windowBox.OutputToCanvas({static_cast<float>(x), static_cast<float>(y)});
    };
    // SDL gives finger positions as fractions of the window, so they are scaled to output size
    // first: 0.5 across an 800 wide window becomes 400.
    auto finger = [&](float x, float y) {
        return windowBox.OutputToCanvas({x * windowBox.outputWidth, y * windowBox.outputHeight});
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONUP:
            // Releasing another button does nothing but still counts as taken.
            if (event.button.button == SDL_BUTTON_LEFT) {
                PointerUp(mouse(event.button.x, event.button.y));
            }
            return true;
        case SDL_FINGERUP:
            PointerUp(finger(event.tfinger.x, event.tfinger.y));
            return true;
        case SDL_KEYDOWN:
            KeyDown(event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK
                        ? Key::Escape
                        : static_cast<int>(event.key.keysym.sym));
            return true;
        case SDL_MOUSEBUTTONDOWN:
            PointerDown(mouse(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEMOTION:
            PointerMove(mouse(event.motion.x, event.motion.y));
            return true;
        case SDL_FINGERDOWN:
            PointerDown(finger(event.tfinger.x, event.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            PointerMove(finger(event.tfinger.x, event.tfinger.y));
            return true;
        case SDL_KEYUP:
            KeyUp(static_cast<int>(event.key.keysym.sym));
            return true;
        // Swallowed, so that typing during a video does not reach the game behind it.
        case SDL_TEXTINPUT:
            return true;
        default:
            return false;
    }
}

bool DesktopVideoPlayer::Draw(SceneRenderer& renderer, const Letterbox& box) {
    return Draw(renderer.painter(), box);
}

}  // namespace quillow
