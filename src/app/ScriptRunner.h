#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "app/Script.h"
#include "app/StateDump.h"
#include "platform/Clock.h"

namespace quillow {

class GameObject;
class GameSession;

// Plays a checked script on a running session: input through the engine's own dispatch, time
// in whole frames, state read through the dump. Stops at the first problem: ScriptError for a
// line that cannot run (an unknown or hidden object, a missing game operation), ExpectFailure
// for an `expect` that came out false.
class ScriptRunner {
  public:
    ScriptRunner(GameSession& session, const StateDump& dump, std::ostream& out);

    void Run(const Script& script);
    // Reads, checks and runs one line at a time as it arrives, so another program can answer
    // each dump before it sends the next line. A line longer than a script file may be is a
    // script error.
    void RunLines(std::istream& in, const std::string& file);
    void Execute(const ScriptCommand& command);
    Json State() const;

  private:
    [[noreturn]] void Fail(const std::string& message) const;
    GameObject& Shown(const std::string& name) const;
    // Runs `call` inside the next frame, as a control's handler would run, so that a scene load
    // it asks for happens at the end of that frame and not under the caller's feet.
    void CallInFrame(const std::string& word, const std::function<void()>& call);
    void FramesUntilNewSceneStarted();
    void Swipe(const ScriptCommand& command);
    void Expect(const ScriptCommand& command);
    // The wall clock moved by the command's seconds; a script error when that leaves the range
    // of the packed date the save keeps.
    LocalTime ClockMoved(const ScriptCommand& command) const;

    GameSession& session_;
    const StateDump& dump_;
    std::ostream& out_;
    std::string file_;
    int line_ = 0;
};

}  // namespace quillow
