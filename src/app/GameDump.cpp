/*
 * Builds the game's part of the state dump by reading the shared instances of the running scene,
 * and gathers the sections of the other dump modules behind one call. AddGameDumpSections only
 * registers functions; the values are read when a section's function runs, so they reflect that
 * moment. The section functions write to none of the game objects they read.
 */
#include "app/GameDump.h"

#include "app/AnalyticsDump.h"
#include "app/DevToolsDump.h"
#include "app/DroneDump.h"
#include "app/FarmLifeDump.h"
#include "app/RemoteDump.h"
#include "app/RewardsDump.h"
#include "app/ShareDump.h"
#include "app/StateDump.h"
#include "app/StatsDump.h"
#include "app/TutorialDump.h"
#include "app/VideosDump.h"
#include "core/GameManager.h"
#include "core/Lvl.h"
#include "core/UpdateData.h"
#include "farm/GameData.h"
#include "farm/Plant.h"
#include "farm/SetupWorld.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

// Shared by the sections that show one number of the game record. `read` is a plain function
// pointer, so the lambdas passed to it must capture nothing.
Json GameRecordField(double (*read)(const GameManager&)) {
    return GameManager::In != nullptr ? Json(read(*GameManager::In)) : Json(nullptr);
}

Json LevelSection() {
    const Lvl* lvl = Lvl::In;
    if (lvl == nullptr) {
        return nullptr;
    }
    Json level = Json::object();
    level["CurrentLvl"] = lvl->CurrentLvl;
    level["CurrentExp"] = lvl->CurrentExp;
    level["maxLvl"] = lvl->maxLvl;
    // The bar is optional: a level without one still shows its numbers, with a null fill.
    level["fill"] = lvl->barExp != nullptr ? Json(lvl->barExp->fillAmount) : Json(nullptr);
    return level;
}

Json TracksSection() {
    const UpdateData* data = UpdateData::In;
    if (data == nullptr) {
        return nullptr;
    }
    Json tracks = Json::object();
    // Goes by keyOrder rather than by the map, so an update absent from keyOrder is not shown, and
    // a key without an entry in the map is skipped.
    for (const std::string& key : data->keyOrder) {
        const auto it = data->Updates.find(key);
        if (it == data->Updates.end()) {
            continue;
        }
        const UpdateData::Update& u = it->second;
        Json track = Json::object();
        track["CurrentUpdate"] = u.CurrentUpdate;
        track["MaxUpdate"] = u.MaxUpdate;
        // The level doubles as the index of the next price. With three prices, level 2 shows the
        // last one and level 3 shows null. A negative level would become a huge index and also
        // give null.
        const auto level = static_cast<size_t>(u.CurrentUpdate);
        track["price"] =
            level < u.AllCostUpdates.size() ? Json(u.AllCostUpdates[level]) : Json(nullptr);
        // Row 0 must exist and reach the current level before GetData is asked, so a track without
        // data shows null.
        track["value"] =
            !u.Data.empty() && level < u.Data[0].size() ? Json(u.GetData(0, 0)) : Json(nullptr);
        tracks[key] = track;
    }
    return tracks;
}

Json PlantsSection() {
    const GameData* field = GameData::In;
    if (field == nullptr) {
        return nullptr;
    }
    Json plants = Json::array();
    // The position in the array is the plant kind, the same index that "kind" in the cells section
    // refers to.
    for (const PlantData& kind : field->Plants) {
        Json plant = Json::object();
        plant["Profit"] = kind.Profit;
        plant["TimeGrowth"] = kind.TimeGrowth;
        plants.push_back(plant);
    }
    return plants;
}

Json CellsSection() {
    const GameData* field = GameData::In;
    if (field == nullptr) {
        return nullptr;
    }
    Json cells = Json::array();
    // Cells without a Plant stay in the list as null, so that a path such as "cells.5.stage" keeps
    // meaning the sixth cell.
    for (const GameObject* cell : field->Cells) {
        const Plant* plant = cell != nullptr ? cell->GetComponent<Plant>() : nullptr;
        if (plant == nullptr) {
            cells.push_back(nullptr);
            continue;
        }
        Json entry = Json::object();
        entry["stage"] = plant->CurrentStageGrowth;
        // Tells the kind by address, not by content: only a pointer to the second element of
        // Plants gives 1, and everything else, null included, gives 0. The size test keeps the
        // index within the list.
        const bool upgraded =
            field->Plants.size() > 1 && plant->CurrentPlantData == &field->Plants[1];
        entry["kind"] = upgraded ? 1 : 0;
        cells.push_back(entry);
    }
    return cells;
}

// Which of the root's two worker templates a worker was cloned from, by the template's name.
int TemplateOf(const GameObject& worker) {
    // Needs a live GameManager; WorkersSection checks for one before it calls this.
    const auto& templates = GameManager::In->PrefabsWorkers;
    int best = -1;
    size_t bestLength = 0;
    for (size_t i = 0; i < templates.size(); ++i) {
        if (templates[i] == nullptr) {
            continue;
        }
        const std::string& name = templates[i]->name;
        // A clone's name starts with its template's name, and the longest match wins. With
        // templates "Worker" and "WorkerBig", a clone "WorkerBig(Clone)" starts with both names
        // and gets index 1, while "Worker(Clone)" gets 0. Between equal names the later template
        // wins.
        if (worker.name.rfind(name, 0) == 0 && name.size() >= bestLength) {
            best = static_cast<int>(i);
            bestLength = name.size();
        }
    }
    return best;
}

Json WorkersSection() {
    if (GameManager::In == nullptr || GameManager::In->SetupWorld == nullptr) {
        return nullptr;
    }
    Json workers = Json::array();
    for (const GameObject* worker : GameManager::In->SetupWorld->Workers) {
        Json entry = Json::object();
        const Vec2 p = worker->position();
        entry["x"] = p.x;
        entry["y"] = p.y;
        const int index = TemplateOf(*worker);
        // Null marks a worker whose name starts with no template's name.
        entry["template"] = index >= 0 ? Json(index) : Json(nullptr);
        workers.push_back(entry);
    }
    return workers;
}

}  // namespace

void AddGameDumpSections(StateDump& dump) {
    // The world index is static, so this section has a value even in a scene without a
    // GameManager.
    dump.Add("world", [](const DumpContext&) { return Json(GameManager::currentIndexWorld); });
    dump.Add("coins", [](const DumpContext&) {
        return GameRecordField([](const GameManager& g) { return g.coins; });
    });
    dump.Add("offlineEarningsOneSecond", [](const DumpContext&) {
        return GameRecordField([](const GameManager& g) { return g.offlineEarningsOneSecond; });
    });
    dump.Add("ProfitBoost", [](const DumpContext&) {
        return GameRecordField([](const GameManager& g) { return g.ProfitBoost; });
    });
    dump.Add("SpeedBoost", [](const DumpContext&) {
        return GameRecordField([](const GameManager& g) { return double{g.SpeedBoost}; });
    });
    dump.Add("GrowBoost", [](const DumpContext&) {
        return GameRecordField([](const GameManager& g) { return double{g.GrowBoost}; });
    });
    dump.Add("level", [](const DumpContext&) { return LevelSection(); });
    dump.Add("tracks", [](const DumpContext&) { return TracksSection(); });
    dump.Add("plants", [](const DumpContext&) { return PlantsSection(); });
    dump.Add("cells", [](const DumpContext&) { return CellsSection(); });
    dump.Add("workers", [](const DumpContext&) { return WorkersSection(); });
    // The remaining sections come from their own modules and register into the same dump.
    AddRewardsDumpSections(dump);
    AddVideosDumpSections(dump);
    AddStatsDumpSections(dump);
    AddRemoteDumpSections(dump);
    AddAnalyticsDumpSections(dump);
    AddTutorialDumpSections(dump);
    AddFarmLifeDumpSections(dump);
    AddDroneDumpSections(dump);
    AddShareDumpSections(dump);
    AddDevToolsDumpSections(dump);
}

}  // namespace quillow
