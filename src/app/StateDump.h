#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/GameObject.h"

namespace quillow {

class Engine;
class GameObject;
class GameSession;
class HeadlessHost;
class Scene;

// Dumps keep their sections and fields in the order they were added, so they read top-down.
using Json = nlohmann::ordered_json;

// What a dump section may read: the running engine, the headless host with its recording fakes,
// and the session, which keeps what the fakes recorded before a restart.
struct DumpContext {
    Engine& engine;
    HeadlessHost& host;
    const GameSession& session;
};

using DumpSection = std::function<Json(const DumpContext&)>;

// The object at `path` in the running scene, or null when there is none (or no scene).
const GameObject* FindInScene(const DumpContext& context, const char* path);
// Component T of the object at `path` in the running scene, or null.
template <typename T>
const T* FindPart(const DumpContext& context, const char* path) {
    const GameObject* o = FindInScene(context, path);
    return o != nullptr ? o->GetComponent<T>() : nullptr;
}

// The state a script's `dump` prints and its `expect` reads: one JSON object built from named
// sections. New game features add a section here instead of changing the runner.
class StateDump {
  public:
    // Adds a section at the end, or replaces the one of that key in place.
    void Add(const std::string& key, DumpSection section);
    bool Has(const std::string& key) const;
    Json Build(const DumpContext& context) const;

    // The sections every engine has: scene, seed, frame, time, clock (`head`) and objects, prefs,
    // events, sounds, haptics (`tail`); a game's sections go between them.
    static void AddEngineHead(StateDump& dump);
    static void AddEngineTail(StateDump& dump);

  private:
    std::vector<std::pair<std::string, DumpSection>> sections_;
};

// Every object of the tree that carries a text label, an image or a control, depth-first in
// draw order, with its key in the `objects` section: its path from the scene root, and "#2",
// "#3"... after the second and later objects that share a path.
std::vector<std::pair<const GameObject*, std::string>> DumpedObjects(const Scene& scene);

// The `objects` entry of one object: active and, where it has them, text, fill, sprite,
// interactable.
Json DumpObject(const GameObject& object);

}  // namespace quillow
