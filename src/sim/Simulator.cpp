/*
 * Plays the game frame by frame with a strategy in the player's place and records what happens.
 * Simulate checks the options and gives them to Run, whose Play loop alternates between the
 * strategy's turns and plain frames. A strategy acts through PlayerHands, which is handed Frame to
 * call, so game time advances in that one place. Each frame played lets Observe turn changes into
 * events, and at whole seconds Record adds a row. When a session ends, NextSession restarts the
 * game, and Attach must rebuild the view and the hands before anything uses them.
 */
#include "sim/Simulator.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/GameBinding.h"
#include "app/GameSession.h"
#include "app/ScriptTool.h"
#include "app/StateDump.h"
#include "core/GameManager.h"
#include "core/Lvl.h"
#include "panels/UIManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MessageText.h"
#include "platform/SaveLock.h"
#include "sim/CoinLedger.h"
#include "sim/PlayerHands.h"
#include "sim/PlayerView.h"
#include "sim/SessionStrategy.h"

namespace quillow {

namespace {

// How many rows, one a second, Record looks back over for the income.
constexpr int kIncomeSeconds = 10;

// A private copy of a save folder, removed when done, so a run never changes the designer's save.
class SaveCopy {
  public:
    // With an empty `from` no folder is made and path() stays empty, which SessionOptions reads as
    // a cold start.
    explicit SaveCopy(const std::filesystem::path& from) {
        if (from.empty()) {
            return;
        }
        std::error_code ec;
        if (!std::filesystem::is_directory(from, ec)) {
            throw std::invalid_argument("--data-dir " + Escaped(from.string()) +
                                        " is not a folder");
        }
        // A game playing on the save writes it as the copy is made, and keeps its farm in memory.
        const SaveLock::Attempt hold = SaveLock::TryShare(from);
        // `hold` lives to the end of the constructor, so the share covers the whole copy; in a
        // narrower scope it would be given up before the files are read.
        if (!hold.lock) {
            throw GameSession::SaveUnavailable("--data-dir: " + hold.error);
        }
        // mkdtemp writes the folder's final name over the six X's, so it needs a string it can
        // change.
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "quillow-simulate-XXXXXX").string();
        if (ec || mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder for the save's copy");
        }
        // Set before the copy starts, so that Remove can find a half-made folder.
        path_ = pattern;
        std::filesystem::copy(from, path_, std::filesystem::copy_options::recursive, ec);
        // A constructor that throws gets no destructor call, so the partial copy has to be removed
        // by hand.
        if (ec) {
            Remove();
            throw std::runtime_error("cannot copy the save in " + Escaped(from.string()) + ": " +
                                     ec.message());
        }
    }
    ~SaveCopy() { Remove(); }
    // A second owner of the same path would delete the folder while the first still plays on it.
    SaveCopy(const SaveCopy&) = delete;
    SaveCopy& operator=(const SaveCopy&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    void Remove() {
        if (!path_.empty()) {
            std::error_code ec;
            // The error code keeps remove_all from throwing out of the destructor; a folder that
            // cannot be removed is left without a word.
            std::filesystem::remove_all(path_, ec);
            path_.clear();
        }
    }
    std::filesystem::path path_;
};

// Gives for instance "greedy, no videos, 6 sessions of 5 min a day for 2 days, from old" for a
// save folder saves/old.
std::string Label(const SimOptions& o) {
    std::string label = o.strategy + (o.play.videos ? ", all videos" : ", no videos");
    if (o.sessions.on()) {
        char text[96];
        std::snprintf(text, sizeof text, ", %d sessions of %g min a day for %d day%s",
                      o.sessions.perDay, o.sessions.minutes, o.sessions.days,
                      o.sessions.days == 1 ? "" : "s");
        label += text;
    }
    if (!o.dataDir.empty()) {
        label += ", from " + o.dataDir.filename().string();
    }
    return label;
}

class Run {
  public:
    // Lengths are counted in whole frames, rounded so that floating-point error cannot drop one.
    // At 30 frames a second, 6 sessions of 5 minutes over 2 days make 60 minutes, or 108000
    // frames, in sessions of 9000. A continuous run is one session as long as the whole.
    Run(const GameBinding& game, const SimOptions& o, Strategy& strategy)
        : options_(o),
          habit_(strategy, o.play),
          strategy_(o.sessions.on() ? static_cast<Strategy&>(habit_) : strategy),
          frameSeconds_(1.0 / o.fps),
          totalFrames_(static_cast<int64_t>(std::llround(
              (o.sessions.on() ? o.sessions.PlayMinutes() : o.minutes) * 60.0 * o.fps))),
          sessionFrames_(o.sessions.on()
                             ? static_cast<int64_t>(std::llround(o.sessions.minutes * 60.0 * o.fps))
                             : totalFrames_),
          sessionEnd_(std::min(sessionFrames_, totalFrames_)),
          copy_(o.dataDir),
          dump_(GameStateDump(game)),
          session_(game, SessionOptions(o, copy_.path())) {
        // Attach comes first, as everything after it reads the view. Observe then sets the values
        // later frames are compared with, and Record(0) gives the income its first row to look
        // back to.
        Attach();
        result_.label = Label(o);
        result_.sessions = o.sessions;
        if (o.sessions.on()) {
            Event("session", SessionName());
        }
        Observe();
        Record(0);
    }

    // Runs to the last frame and moves the result out, so it can be called only once. Time moves
    // only in Frame, so a strategy must either ask for a turn length above zero or play frames in
    // its turn, or the loop would never end.
    SimResult Play() {
        double nextTurn = 0.0;
        for (;;) {
            if (frame_ >= sessionEnd_) {
                if (frame_ >= totalFrames_) {
                    break;
                }
                NextSession();
                // The player acts as soon as the game opens. If a turn at 280 s had set the next
                // for 310 s, a session starting at 300 s would otherwise sit idle for 10 s.
                nextTurn = view_->time();
            }
            // The small slack keeps rounding in frame times from delaying a turn by a frame. The
            // next turn is counted from this one's start, so frames spent on gestures are part of
            // the interval.
            if (view_->time() + 1e-9 >= nextTurn) {
                nextTurn = view_->time() + strategy_.TurnSeconds();
                TakeFingerprint();
                strategy_.Play(*view_, *hands_);
                CheckUntouched();
            } else {
                Frame();
            }
        }
        result_.untagged = ledger_.Untagged();
        return std::move(result_);
    }

  private:
    static GameSession::Options SessionOptions(const SimOptions& o,
                                               const std::filesystem::path& dataDir) {
        GameSession::Options s;
        s.dataDir = dataDir;
        // A cold start needs no save afterwards: it stays in memory, with no disk write a frame.
        // Sessions close the game and open it again on its save, which must then be a folder.
        s.memoryStore = dataDir.empty() && !o.sessions.on();
        s.seed = o.seed;
        s.start = o.start;
        s.frameSeconds = 1.0f / static_cast<float>(o.fps);
        return s;
    }

    // A view and a pair of hands on the engine of the process now running.
    void Attach() {
        // The view and the hands are tied to one engine, so they are built again after each
        // restart. The new view is given the play time reached so far, which the restart does not
        // change.
        view_.emplace(session_.engine(), ledger_);
        view_->SetTime(static_cast<double>(frame_) * frameSeconds_);
        // The callbacks hold `this`, so a Run must not be copied or moved once attached.
        hands_.emplace(session_.engine().input(), static_cast<float>(frameSeconds_),
                       PlayerHands::Driver{[this] { return Frame(); }, [this] { CheckUntouched(); },
                                           [this] { TakeFingerprint(); }});
        *sceneReplaced_ = false;
        panelsOpen_.clear();
        // The hook stays on the engine to its end, so it only flips a flag it shares.
        session_.engine().OnSceneUnloaded([replaced = sceneReplaced_] { *replaced = true; });
    }

    int SessionIndex() const {
        return static_cast<int>(frame_ / std::max<int64_t>(1, sessionFrames_));
    }

    std::string SessionName() const {
        const int index = SessionIndex();
        // With 6 sessions a day, index 7 gives 7 / 6 + 1 = 2 and 7 % 6 + 1 = 2: "day 2 session 2".
        return "day " + std::to_string(index / options_.sessions.perDay + 1) + " session " +
               std::to_string(index % options_.sessions.perDay + 1);
    }

    // The player closes the game and opens it again when the next session is due.
    void NextSession() {
        // Six sessions of 5 minutes start 86400 / 6 = 14400 s apart, which leaves 14400 - 300 =
        // 14100 s away. Simulate's check that the sessions fit in a day keeps this from going
        // negative.
        const double away = 86400.0 / options_.sessions.perDay - options_.sessions.minutes * 60.0;
        session_.Restart(away);
        Attach();
        sessionEnd_ = std::min(totalFrames_, frame_ + sessionFrames_);
        habit_.NewSession();
        Event("session", SessionName());
        // Reports what changed while the game was closed, after the "session" event it belongs to.
        // No row is added, since no frame was played.
        Observe();
    }

    // Plays one frame and returns false once the session is over. A strategy may go on calling it
    // through the hands after that, and the game then stands still.
    bool Frame() {
        if (frame_ >= sessionEnd_) {
            return false;
        }
        session_.host().Frame();
        ++frame_;
        view_->SetTime(static_cast<double>(frame_) * frameSeconds_);
        if (*sceneReplaced_) {
            *sceneReplaced_ = false;
            // Done before Observe, which would otherwise compare the new scene's panels with the
            // open flags of the old one.
            view_->SceneReplaced();
            panelsOpen_.clear();
        }
        Observe();
        if (frame_ % options_.fps == 0) {
            Record(static_cast<int>(frame_ / options_.fps));
        }
        // A run of 108000 frames reports every 1080; one under 100 frames would divide down to 0,
        // so the step is at least 1.
        if (options_.progress && frame_ % std::max<int64_t>(1, totalFrames_ / 100) == 0) {
            options_.progress(static_cast<double>(frame_) / static_cast<double>(totalFrames_));
        }
        if (frame_ >= sessionEnd_) {
            // The last frame: whatever the strategy does after it is checked against it.
            TakeFingerprint();
            return false;
        }
        return true;
    }

    void Event(const std::string& kind, const std::string& detail) {
        // The time is play time, so hours with the game closed do not count.
        result_.events.push_back({view_->time(), kind, detail});
    }

    void Observe() {
        const int world = view_->World();
        if (world != world_) {
            // The first world seen, while `world_` is still -1, is where the run starts and not an
            // entry. Taking over the level and clearing the tracks keeps the new world's values
            // from passing for level-ups or purchases.
            if (world_ >= 0) {
                Event("world_enter", std::to_string(world));
            }
            world_ = world;
            level_ = view_->Level();
            trackLevels_.clear();
        }
        const int level = view_->Level();
        if (level != level_) {
            level_ = level;
            Event("levelup", std::to_string(level));
            const int next = view_->NextOpenWorld();
            // Only a number above the highest one reported counts, so a world is announced once.
            if (next > opened_) {
                opened_ = next;
                Event("world_open", std::to_string(next));
            }
        }
        // Tracks are compared only when the ledger has counted a purchase. A track not seen before
        // is just stored. Levels count from 0 here and from 1 in the event, so a step from 3 to 4
        // is written as 5; several steps within one frame make one event.
        if (ledger_.purchases() != purchases_) {
            purchases_ = ledger_.purchases();
            for (const PlayerView::Track& t : view_->Tracks()) {
                auto [it, fresh] = trackLevels_.try_emplace(t.key, t.level);
                if (!fresh && it->second != t.level) {
                    Event("purchase", t.key + " " + std::to_string(t.level + 1));
                    it->second = t.level;
                }
            }
        } else if (trackLevels_.empty()) {
            for (const PlayerView::Track& t : view_->Tracks()) {
                trackLevels_[t.key] = t.level;
            }
        }
        if (UIManager::In != nullptr) {
            const auto& panels = UIManager::In->panels;
            // Panels added to the list start as closed, and a null entry counts as closed. Only
            // the change from closed to open makes an event, so a panel left open is not reported
            // again.
            panelsOpen_.resize(panels.size(), false);
            for (size_t i = 0; i < panels.size(); ++i) {
                const bool open = panels[i] != nullptr && panels[i]->activeInHierarchy();
                if (open && !panelsOpen_[i]) {
                    Event("panel", panels[i]->name);
                }
                panelsOpen_[i] = open;
            }
        }
    }

    void Record(int second) {
        SimRow row;
        row.second = second;
        row.world = view_->World();
        row.balance = view_->Coins();
        row.level = view_->Level();
        const auto tracks = view_->Tracks();
        for (size_t i = 0; i < tracks.size() && i < row.tracks.size(); ++i) {
            row.tracks[i] = tracks[i].level + 1;
            // Here 0 means no price found yet, so the first track still for sale sets it and
            // cheaper ones lower it. Prices of 50 and 20 beside a track at its top give 20.
            if (!tracks[i].maxed() && (row.cheapest == 0.0 || tracks[i].price < row.cheapest)) {
                row.cheapest = tracks[i].price;
            }
        }
        row.purchases = ledger_.purchases();
        for (size_t i = 0; i < CoinLedger::kEarning.size(); ++i) {
            row.sources[i] = ledger_.Total(CoinLedger::kEarning[i]);
            row.earned += row.sources[i];
        }
        row.spent = ledger_.Spent();
        const auto& rows = result_.rows;
        // The row for now is not yet added. At second 3 there are three rows, so 120 coins earned
        // since row 0 give 120 / 3 = 40 a second; from second 10 on the divisor stays 10.
        const size_t back = std::min<size_t>(kIncomeSeconds, rows.size());
        if (back > 0) {
            row.income = (row.earned - rows[rows.size() - back].earned) / static_cast<double>(back);
        }
        result_.rows.push_back(row);
    }

    std::string Fingerprint() {
        return dump_.Build(DumpContext{session_.engine(), session_.host(), session_}).dump();
    }

    // The state as the last frame left it, taken whenever the strategy is about to run code:
    // at the start of its turn and at the end of each gesture.
    void TakeFingerprint() {
        if (options_.checkHands) {
            fingerprint_ = Fingerprint();
        }
    }

    void CheckUntouched() {
        if (!options_.checkHands) {
            return;
        }
        // Whole dumps are compared as text, so any difference the dump shows ends the run.
        if (Fingerprint() != fingerprint_) {
            throw std::logic_error("strategy \"" + options_.strategy + "\" changed the game at " +
                                   std::to_string(view_->time()) +
                                   " s without going through input");
        }
    }

    // Members are built in this order and destroyed in reverse. The session needs the copy's path
    // when it opens, and it is gone before the copy's folder is deleted. The options are only
    // referred to, so the caller's must outlive the run.
    const SimOptions& options_;
    SessionStrategy habit_;
    Strategy& strategy_;
    double frameSeconds_;
    int64_t totalFrames_;
    int64_t sessionFrames_;
    int64_t sessionEnd_;
    CoinLedger ledger_;
    SaveCopy copy_;
    StateDump dump_;
    GameSession session_;
    std::optional<PlayerView> view_;
    std::optional<PlayerHands> hands_;
    SimResult result_;
    int64_t frame_ = 0;
    // Shared with the engine's hook because this member is destroyed before `session_`; a scene
    // unloaded as the session closes still has a flag to set.
    std::shared_ptr<bool> sceneReplaced_ = std::make_shared<bool>(false);
    int world_ = -1;
    int level_ = 0;
    int opened_ = -1;
    int purchases_ = 0;
    std::map<std::string, int> trackLevels_;
    // Whether each of the scene's panels, in the panel list's order, was open at the last frame.
    std::vector<bool> panelsOpen_;
    std::string fingerprint_;
};

}  // namespace

SimResult Simulate(const GameBinding& game, const SimOptions& options, Strategy& strategy) {
    // The checks come before Run is built, since its members already divide by the frame rate.
    if (options.fps < 1 || options.fps > 1000) {
        throw std::invalid_argument("--fps must lie between 1 and 1000");
    }
    const SimSessions& sessions = options.sessions;
    // Compared with 0 and not through on(), so a negative count is refused instead of being played
    // as a continuous run.
    if (sessions.perDay != 0) {
        if (sessions.perDay < 1 || sessions.perDay > 1440) {
            throw std::invalid_argument("--sessions: from 1 to 1440 sessions a day");
        }
        if (!(sessions.minutes >= 1.0 / 60.0) || sessions.perDay * sessions.minutes > 1440.0) {
            throw std::invalid_argument(
                "--sessions: each session is a second at least, and the day's sessions fit in a "
                "day");
        }
        if (sessions.days < 1 || sessions.days > 3650) {
            throw std::invalid_argument("--days must lie between 1 and 3650");
        }
        // Each value can be in range and the total still too long: 24 sessions of 60 minutes over
        // 100 days are 144000 minutes.
        if (sessions.PlayMinutes() > 100000.0) {
            throw std::invalid_argument("the sessions play more than 100000 minutes in all");
        }
    } else if (!(options.minutes > 0.0) || options.minutes > 100000.0) {
        throw std::invalid_argument("--minutes must be above 0 and at most 100000");
    }
    Run run(game, options, strategy);
    return run.Play();
}

SimResult Simulate(const GameBinding& game, const SimOptions& options) {
    // Owned here until the call below returns, as Run keeps only a reference to it.
    const std::unique_ptr<Strategy> strategy = MakeStrategy(options.strategy, options.play);
    if (!strategy) {
        throw std::invalid_argument("there is no strategy " + Quoted(options.strategy));
    }
    return Simulate(game, options, *strategy);
}

}  // namespace quillow
