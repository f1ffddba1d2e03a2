/*
 * Carries out script commands on a running game session. Run takes a list that was parsed
 * beforehand, while RunLines parses a line only after the one before it has run; both hand their
 * commands to Execute. Execute notes the line number, then drives the headless host, changes the
 * session or calls a hook of the game binding, and turns other exceptions into script errors. The
 * file name and line number are kept as members because Fail builds its message from them, so they
 * must be set before a command does its work.
 */
#include "app/ScriptRunner.h"

#include <cmath>
#include <filesystem>
#include <istream>
#include <sstream>

#include "app/Expectation.h"
#include "app/GameSession.h"
#include "app/ScriptError.h"
#include "app/ScriptTool.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MessageText.h"
#include "platform/SafeFile.h"
#include "platform/Scene.h"
#include "sim/ScriptPlay.h"

namespace quillow {

namespace {
// The reference canvas, centred on the origin: an object whose centre lies outside it cannot be
// touched by a player.
constexpr float kHalfCanvasWidth = 540.0f;
constexpr float kHalfCanvasHeight = 960.0f;

// One line of `in` without its newline, false at the end of the input. A line longer than a
// script file may be is a script error before it is held whole, so no input can run the tool
// out of memory.
bool ReadScriptLine(std::istream& in, std::string& line, const std::string& file, int number) {
    line.clear();
    std::streambuf* source = in.rdbuf();
    bool any = false;
    for (;;) {
        // Characters come straight from the stream buffer, so the end of input shows up as the eof
        // value here and not in the state flags of `in`.
        const int ch = source->sbumpc();
        // A last line without a newline still counts as a line. For "a\n\nb" the calls give "a",
        // "" and "b", and only the fourth returns false.
        if (ch == std::char_traits<char>::eof()) {
            return any;
        }
        any = true;
        if (ch == '\n') {
            return true;
        }
        // The test comes before the append, so a line of exactly kMaxReadBytes characters passes
        // if a newline or the end follows, and one more character throws.
        if (line.size() == kMaxReadBytes) {
            throw ScriptError(file, number,
                              "the line is longer than " + std::to_string(kMaxReadBytes) +
                                  " bytes, the most a script file may hold");
        }
        line.push_back(static_cast<char>(ch));
    }
}

std::string Position(Vec2 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ")";
    return s.str();
}
}  // namespace

// The session, the dump and the output stream are held by reference, so all three must outlive the
// runner.
ScriptRunner::ScriptRunner(GameSession& session, const StateDump& dump, std::ostream& out)
    : session_(session), dump_(dump), out_(out) {}

void ScriptRunner::Run(const Script& script) {
    file_ = script.file;
    for (const ScriptCommand& command : script.commands) {
        Execute(command);
    }
}

// Lines before a bad one have already taken effect when its error is thrown, unlike Run, whose
// script was checked as a whole. Blank lines and comments give no command but still advance the
// number, so messages match the input.
void ScriptRunner::RunLines(std::istream& in, const std::string& file) {
    file_ = file;
    std::string text;
    for (int number = 1; ReadScriptLine(in, text, file, number); ++number) {
        if (const auto command = ParseScriptLine(text, file, number)) {
            Execute(*command);
        }
    }
}

// Uses the line of the command Execute is working on.
void ScriptRunner::Fail(const std::string& message) const {
    throw ScriptError(file_, line_, message);
}

// The context is put together anew at each call, so the dump reads the session's engine and host
// as they are now.
Json ScriptRunner::State() const {
    return dump_.Build(DumpContext{session_.engine(), session_.host(), session_});
}

// Finds an object a player could touch, or fails with the first reason that applies: no such name,
// inactive, or centre off the canvas. It never returns null, since Fail always throws.
GameObject& ScriptRunner::Shown(const std::string& name) const {
    Scene* scene = session_.engine().scene();
    GameObject* object = scene != nullptr ? scene->Find(name) : nullptr;
    if (object == nullptr) {
        Fail("no object named " + Quoted(name) + " in scene " +
             session_.engine().activeSceneName());
    }
    if (!object->activeInHierarchy()) {
        Fail(Quoted(name) + " is not shown (it or a parent is inactive)");
    }
    const Vec2 p = object->position();
    // The origin is the middle of the canvas, so half the size is the limit on either side. A
    // centre at x = 540 still passes and one at x = -541 does not.
    if (std::fabs(p.x) > kHalfCanvasWidth || std::fabs(p.y) > kHalfCanvasHeight) {
        Fail(Quoted(name) + " is not shown: its centre " + Position(p) + " lies off the screen");
    }
    return *object;
}

// The call is scheduled for the current engine time and run by the one frame that follows. Its
// exception is caught inside the callback and only reported once the frame is over, so it does not
// unwind through the engine halfway through a frame.
void ScriptRunner::CallInFrame(const std::string& word, const std::function<void()>& call) {
    Engine& engine = session_.engine();
    std::string error;
    // The lambda refers to locals of this function, which works because the frame that runs it is
    // finished before the function returns.
    engine.scheduler().Schedule(nullptr, "ScriptCommand", engine.time().time, -1.0f, [&] {
        try {
            call();
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    session_.host().Frame();
    if (!error.empty()) {
        Fail(word + ": " + error);
    }
}

// Runs one frame when no load is pending, and two when the first frame applies the load. The guard
// caps the wait at ten frames plus the final one, so a load that stays pending cannot hang the
// script.
void ScriptRunner::FramesUntilNewSceneStarted() {
    HeadlessHost& host = session_.host();
    // A load asked for during a frame is applied at its end; the next frame is the new scene's
    // first.
    for (int guard = 0; session_.engine().sceneLoadPending() && guard < 10; ++guard) {
        host.Frame();
    }
    host.Frame();
}

void ScriptRunner::Execute(const ScriptCommand& c) {
    // Set before anything else, because every failure below reports this line.
    line_ = c.line;
    HeadlessHost& host = session_.host();
    const GameBinding& game = session_.game();
    try {
        switch (c.kind) {
            case CommandKind::Wait:
                host.RunSeconds(c.seconds);
                break;
            case CommandKind::Frames:
                host.Frames(static_cast<int>(c.count));
                break;
            case CommandKind::Tap:
                host.Tap(Shown(c.names[0]));
                break;
            case CommandKind::Press: {
                // The pointer comes up where it went down, even if the object moved or hid.
                const Vec2 at = Shown(c.names[0]).position();
                session_.engine().input().QueuePointerDown(at);
                host.RunSeconds(c.seconds);
                // Queued input needs a frame to be dispatched, so one more runs after the release;
                // otherwise the next command would start with the pointer still down.
                session_.engine().input().QueuePointerUp(at);
                host.Frame();
                break;
            }
            case CommandKind::Swipe:
                Swipe(c);
                break;
            case CommandKind::Key:
                session_.engine().input().QueueKeyDown(c.key);
                host.Frame();
                break;
            case CommandKind::Video:
                session_.SetVideoOutcome(c.video);
                break;
            case CommandKind::Background:
                // The result is dropped: the call is made for its check, which throws before the
                // host or the session is asked to move time out of range.
                ClockMoved(c);
                host.Background(c.seconds);
                break;
            case CommandKind::Restart:
                ClockMoved(c);
                session_.Restart(c.seconds);
                break;
            case CommandKind::Clock:
                host.clock().Set(ClockMoved(c));
                break;
            case CommandKind::Grant:
                // The hooks of a game binding are optional, and calling an empty std::function
                // would throw a message that says nothing about the game.
                if (!game.grant) {
                    Fail("grant: this game has no coin balance to change");
                }
                game.grant(session_.engine(), c.amount);
                break;
            case CommandKind::SetLvl:
                if (!game.setLevel) {
                    Fail("setlvl: this game has no level to set");
                }
                game.setLevel(session_.engine(), static_cast<int>(c.count));
                break;
            case CommandKind::World:
                if (!game.launchWorld) {
                    Fail("world: this game has no worlds to launch");
                }
                // Launching a world and erasing the save go through a frame, unlike grant and
                // setlvl, which call their hook directly. The frames that follow let the new scene
                // start before the next command looks for objects.
                CallInFrame(c.word, [&] {
                    game.launchWorld(session_.engine(), static_cast<int>(c.count));
                });
                FramesUntilNewSceneStarted();
                break;
            case CommandKind::Erase:
                if (!game.eraseSave) {
                    Fail("erase: this game has no save to erase");
                }
                CallInFrame(c.word, [&] { game.eraseSave(session_.engine()); });
                FramesUntilNewSceneStarted();
                break;
            case CommandKind::Pref:
                switch (c.prefKind) {
                    case PrefKind::Int:
                        session_.SetPref(c.prefKey, c.prefInt);
                        break;
                    case PrefKind::Float:
                        session_.SetPref(c.prefKey, c.prefFloat);
                        break;
                    case PrefKind::String:
                        session_.SetPref(c.prefKey, c.prefString);
                        break;
                }
                break;
            case CommandKind::Remote:
                if (c.remoteFile.empty()) {
                    session_.SetRemoteDocument(std::nullopt);
                } else {
                    std::filesystem::path path = c.remoteFile;
                    // A relative name is taken from the script's own folder: "doc.json" in
                    // "tests/a.txt" reads "tests/doc.json". A script on standard input has no
                    // folder, so there the name stays relative to the working directory.
                    if (path.is_relative() && file_ != "<stdin>") {
                        path = std::filesystem::path(file_).parent_path() / path;
                    }
                    session_.SetRemoteDocument(ReadScriptInput(path.string()));
                }
                break;
            case CommandKind::Dump:
                // Flushed at once, because a program that drives the tool through a pipe may wait
                // for this dump before it sends its next line.
                out_ << State().dump() << '\n' << std::flush;
                break;
            case CommandKind::Expect:
                Expect(c);
                break;
            case CommandKind::Play:
                PlayStrategy(session_, c.names[0], c.seconds, c.videos);
                break;
        }
    } catch (const ScriptError&) {
        // Passed on unchanged, since the general handler below would put the file and line in
        // front of the message a second time.
        throw;
    } catch (const ExpectFailure&) {
        // Must keep its type: as a ScriptError it would end the tool with status 2 in place of 1.
        throw;
    } catch (const std::exception& e) {
        Fail(c.word + ": " + e.what());
    }
}

// Only computes the moved time and leaves the clock alone; the caller decides what to do with it.
LocalTime ScriptRunner::ClockMoved(const ScriptCommand& c) const {
    const LocalTime now = session_.host().clock().Now();
    const auto moved = now.TryAddSeconds(c.seconds);
    if (!moved) {
        std::ostringstream m;
        m << "moving the clock by " << c.seconds << " seconds from " << now.ToIsoLocal()
          << " leaves the dates a save can hold (years 1 to 9999)";
        Fail(m.str());
    }
    return *moved;
}

void ScriptRunner::Swipe(const ScriptCommand& c) {
    // All names are checked before the pointer goes down, so a misspelt third name fails without
    // leaving half a drag behind.
    for (const std::string& name : c.names) {
        Shown(name);
    }
    HeadlessHost& host = session_.host();
    Input& input = session_.engine().input();
    // The drag must begin while the pointer is still over the first object, so the pointer
    // moves the drag threshold within it before heading for the next one.
    const Vec2 start = Shown(c.names[0]).position();
    // Also the release point when only one object is named, as the loop below then has nothing to
    // do.
    Vec2 last = start + Vec2{input.dragThreshold, 0.0f};
    input.QueuePointerDown(start);
    input.QueuePointerMove(last);
    host.Frame();
    for (size_t i = 1; i < c.names.size(); ++i) {
        // Looked up again here, because the frames run so far may have moved or hidden the object.
        // Each further object takes one frame, so a swipe over three names runs four frames in
        // all.
        last = Shown(c.names[i]).position();
        input.QueuePointerMove(last);
        host.Frame();
    }
    input.QueuePointerUp(last);
    host.Frame();
}

void ScriptRunner::Expect(const ScriptCommand& c) {
    // Kept in a local for the whole method, because the value found below may point into it.
    const Json state = State();
    std::string error;
    const Json* actual = FindStateValue(state, session_.engine().scene(), c.path, error);
    // A path that leads nowhere, or a value that cannot be compared, is a mistake in the script
    // and goes through Fail. Only a comparison that was made and came out false throws
    // ExpectFailure.
    if (actual == nullptr) {
        Fail("expect " + Escaped(c.path) + ": " + error);
    }
    const Comparison result = CompareStateValue(*actual, c.op, c.value);
    if (!result.error.empty()) {
        Fail("expect " + Escaped(c.path) + " " + c.opText + " " + Escaped(c.value.text) + ": " +
             result.error);
    }
    if (!result.passed) {
        const std::string path = Escaped(c.path);
        // Shown as the script wrote it, so the text "5" in quotes can be told from a bare 5 in the
        // message.
        const std::string written = c.value.quoted ? Quoted(c.value.text) : Escaped(c.value.text);
        throw ExpectFailure(
            file_, line_,
            path + " " + c.opText + " " + written + ", but " + path + " is " + ShownValue(*actual));
    }
}

}  // namespace quillow
