/*
 * Runs a strategy against a live session until a fixed number of frames has been played. The
 * strategy reads through the view and acts through the hands, whose driver runs the host's frames,
 * moves the view's clock and drops its remembered objects after a scene unload. The loop ends when
 * the driver reports the last frame.
 */
#include "sim/ScriptPlay.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "app/GameSession.h"
#include "platform/Engine.h"
#include "sim/CoinLedger.h"
#include "sim/PlayerHands.h"
#include "sim/PlayerView.h"
#include "sim/Strategy.h"

namespace quillow {

void PlayStrategy(GameSession& session, const std::string& name, double seconds, bool videos) {
    Strategy::Options options;
    options.videos = videos;
    const std::unique_ptr<Strategy> strategy = MakeStrategy(name, options);
    if (!strategy) {
        throw std::invalid_argument("there is no strategy \"" + name + "\"");
    }
    HeadlessHost& host = session.host();
    const double frameSeconds = host.frameSeconds();
    const auto frames = HeadlessHost::FramesFor(seconds, host.frameSeconds());
    const CoinLedger ledger;
    PlayerView view(session.engine(), ledger);
    // The hook outlives this call on the engine, so it only flips a flag it shares.
    const auto replaced = std::make_shared<bool>(false);
    session.engine().OnSceneUnloaded([replaced] { *replaced = true; });
    int64_t frame = 0;
    PlayerHands hands(session.engine().input(), host.frameSeconds(),
                      {[&] {
                           // Covers a play of zero frames, where not even the first may run.
                           if (frame >= frames) {
                               return false;
                           }
                           host.Frame();
                           ++frame;
                           // Multiplying the frame count, and not adding up frame times, keeps
                           // rounding errors from building up.
                           view.SetTime(static_cast<double>(frame) * frameSeconds);
                           if (*replaced) {
                               *replaced = false;
                               view.SceneReplaced();
                           }
                           return frame < frames;
                       },
                       nullptr, nullptr});
    double nextTurn = 0.0;
    while (!hands.finished()) {
        if (view.time() + 1e-9 >= nextTurn) {
            // Set before Play(), so the turn's own length counts: if its gestures outlast
            // TurnSeconds(), the next turn follows at once.
            nextTurn = view.time() + strategy->TurnSeconds();
            strategy->Play(view, hands);
        } else {
            hands.Wait(frameSeconds);
        }
    }
}

}  // namespace quillow
