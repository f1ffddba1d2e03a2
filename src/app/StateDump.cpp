/*
 * Builds the JSON state that scripts print and test. A StateDump holds a list of named functions,
 * and Build calls them in list order with one shared context, so the state is gathered at that
 * moment and not when sections are registered. The engine's own sections are registered in two
 * groups that leave room for a game's between them. The object list comes from a walk over the
 * scene that first assigns unique keys and then describes each object.
 */
#include "app/StateDump.h"

#include <map>

#include "app/GameSession.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {

const GameObject* FindInScene(const DumpContext& context, const char* path) {
    const Scene* scene = context.engine.scene();
    return scene != nullptr ? scene->Find(path) : nullptr;
}

// The linear search over a vector keeps the order of registration, which a sorted map would lose.
// A replaced section therefore keeps its old place in the output.
void StateDump::Add(const std::string& key, DumpSection section) {
    for (auto& [k, s] : sections_) {
        if (k == key) {
            s = std::move(section);
            return;
        }
    }
    sections_.emplace_back(key, std::move(section));
}

bool StateDump::Has(const std::string& key) const {
    for (const auto& entry : sections_) {
        if (entry.first == key) {
            return true;
        }
    }
    return false;
}

// An exception from a section passes straight to the caller, so no partial state is returned.
Json StateDump::Build(const DumpContext& context) const {
    Json state = Json::object();
    for (const auto& [key, section] : sections_) {
        state[key] = section(context);
    }
    return state;
}

// The list holds plain pointers into the scene, so use it before objects can be destroyed.
std::vector<std::pair<const GameObject*, std::string>> DumpedObjects(const Scene& scene) {
    std::vector<std::pair<const GameObject*, std::string>> list;
    std::map<std::string, int> seen;
    scene.ForEachObject([&](GameObject& o) {
        if (o.GetComponent<Text>() == nullptr && o.GetComponent<Image>() == nullptr &&
            o.GetComponent<Button>() == nullptr) {
            return;
        }
        std::string key = o.Path();
        // The count is kept under the path without a suffix, and only listed objects raise it.
        // Three labels at `Canvas/Row` become `Canvas/Row`, `Canvas/Row#2` and `Canvas/Row#3`; a
        // bare object on the same path uses up no number.
        const int n = ++seen[key];
        if (n > 1) {
            key += "#" + std::to_string(n);
        }
        list.emplace_back(&o, std::move(key));
    });
    return list;
}

// A field is left out, not set to null, when the object lacks the component, so the fields present
// also show which components it has.
Json DumpObject(const GameObject& object) {
    Json entry = Json::object();
    entry["active"] = object.activeInHierarchy();
    if (const auto* text = object.GetComponent<Text>()) {
        entry["text"] = text->text;
    }
    if (const auto* image = object.GetComponent<Image>()) {
        entry["fill"] = image->fillAmount;
        entry["sprite"] = image->sprite;
    }
    if (const auto* button = object.GetComponent<Button>()) {
        entry["interactable"] = button->interactable;
    }
    return entry;
}

namespace {
Json Strings(const std::vector<std::string>& list) {
    // Created as an array explicitly, because a default Json value is null and an empty list must
    // print as [].
    Json array = Json::array();
    for (const auto& s : list) {
        array.push_back(s);
    }
    return array;
}
}  // namespace

void StateDump::AddEngineHead(StateDump& dump) {
    dump.Add("scene", [](const DumpContext& c) { return Json(c.engine.activeSceneName()); });
    dump.Add("seed", [](const DumpContext& c) { return Json(c.session.seed()); });
    dump.Add("frame", [](const DumpContext& c) { return Json(c.engine.time().frameCount); });
    dump.Add("time", [](const DumpContext& c) { return Json(c.engine.time().timeSinceLevelLoad); });
    dump.Add("clock", [](const DumpContext& c) {
        return Json(c.engine.platform().clock->Now().ToIsoLocal());
    });
}

void StateDump::AddEngineTail(StateDump& dump) {
    dump.Add("objects", [](const DumpContext& c) {
        // Without a running scene the section stays an empty object, so its type does not change.
        Json objects = Json::object();
        if (const Scene* scene = c.engine.scene()) {
            for (const auto& [object, key] : DumpedObjects(*scene)) {
                objects[key] = DumpObject(*object);
            }
        }
        return objects;
    });
    dump.Add("prefs", [](const DumpContext& c) {
        Json prefs = Json::object();
        for (const auto& [key, value] : c.host.prefs().Entries()) {
            // Visiting the variant stores each value under its own JSON type, so an integer 3 and
            // a string "3" stay distinct. The key is captured as `k` because C++17 does not let a
            // lambda capture a structured binding directly.
            std::visit([&, k = key](const auto& v) { prefs[k] = v; }, value);
        }
        return prefs;
    });
    dump.Add("events", [](const DumpContext& c) { return Strings(c.session.Events()); });
    dump.Add("sounds", [](const DumpContext& c) { return Strings(c.session.Sounds()); });
    dump.Add("haptics", [](const DumpContext& c) { return Strings(c.session.Haptics()); });
}

}  // namespace quillow
