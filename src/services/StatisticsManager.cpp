/*
 * Keeps named counters, stores them as text in the preference store and shows them as a list of
 * labels. Start loads them; from then on Update looks for changed values at a fixed interval,
 * while a pause or the object's destruction writes them all. stored_ runs parallel to Entries and
 * remembers what was last loaded or written, which lets SaveChanged skip the rest. The labels are
 * built the first time the panel opens and refreshed by UpdateView.
 */
#include "services/StatisticsManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/NumberSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MessageText.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

// Truncation toward zero to a 32-bit integer; values beyond its range (and NaN) are clamped so
// that a huge counter still shows a number.
int32_t Truncate(double value) {
    // Every comparison with NaN is false, so it would slip past both limits below and reach a cast
    // whose result is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    const double t = std::trunc(value);
    // The limits are tested before the cast for the same reason: 3e9 gives 2147483647, while -2.7
    // is simply cut to -2.
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(t);
}

}  // namespace

std::string StatisticsManager::FormatValue(const Entry& entry) {
    switch (entry.view) {
        case Entry::View::Currency:
            return NumberSystem::Output(entry.Value);
        case Entry::View::Seconds:
            return std::to_string(Truncate(entry.Value)) + "s.";
        case Entry::View::Int:
            break;
    }
    return std::to_string(Truncate(entry.Value));
}

// The first entry with the name takes the value; a name without an entry is ignored.
void StatisticsManager::Increase(const std::string& entryName, double value) {
    for (Entry& entry : Entries) {
        if (entry.Name == entryName) {
            // A counter stays a finite number: it stops at the largest amount.
            const double sum = entry.Value + value;
            if (!std::isnan(sum)) {
                entry.Value = std::min(sum, std::numeric_limits<double>::max());
            }
            return;
        }
    }
}

double StatisticsManager::ValueOf(const std::string& entryName) const {
    for (const Entry& entry : Entries) {
        if (entry.Name == entryName) {
            return entry.Value;
        }
    }
    return 0.0;
}

void StatisticsManager::OnClick_OpenPanel() {
    if (!isInitialized) {
        Initialize();
    }
    UpdateView();
}

void StatisticsManager::Load() {
    const PrefStore& prefs = *platform().prefs;
    for (Entry& entry : Entries) {
        const std::string key = KeyOf(entry.Name);
        // A counter that was never stored keeps the value its entry was set up with.
        if (!prefs.HasKey(key)) {
            continue;
        }
        const std::string text = prefs.GetString(key);
        double value = 0.0;
        if (!NumberSystem::TryParseStored(text, value)) {
            spdlog::warn("statistics: stored \"{}\" is not a number ({}); it counts from 0", key,
                         Quoted(text));
        } else if (!std::isfinite(value)) {
            // An infinite counter would be stored back for good.
            spdlog::warn(
                "statistics: stored \"{}\" holds {}, which no counter can reach; it "
                "counts from 0",
                key, Quoted(text));
            value = 0.0;
        }
        entry.Value = value;
    }
    // A counter whose stored text was rejected is noted here with its replacement value, so
    // SaveChanged leaves the old text alone until the counter moves; Save overwrites it at once.
    stored_.clear();
    for (const Entry& entry : Entries) {
        stored_.push_back(entry.Value);
    }
}

void StatisticsManager::Save() {
    PrefStore& prefs = *platform().prefs;
    stored_.clear();
    for (const Entry& entry : Entries) {
        prefs.SetString(KeyOf(entry.Name), NumberSystem::StoredFormat(entry.Value));
        stored_.push_back(entry.Value);
    }
}

void StatisticsManager::SaveChanged() {
    // Before Start has loaded the counters, writing would replace the stored values with the
    // initial ones.
    if (!state().started || engine().sceneChanging()) {
        return;
    }
    PrefStore& prefs = *platform().prefs;
    // Entries added since the last load or save are compared with 0, so they are written once they
    // hold something else.
    stored_.resize(Entries.size(), 0.0);
    for (size_t i = 0; i < Entries.size(); ++i) {
        const Entry& entry = Entries[i];
        // An exact comparison is enough, since stored_ holds a plain copy of the value and not a
        // recomputed one.
        if (entry.Value != stored_[i]) {
            prefs.SetString(KeyOf(entry.Name), NumberSystem::StoredFormat(entry.Value));
            stored_[i] = entry.Value;
        }
    }
}

void StatisticsManager::Start() {
    Load();
    nextLook_ = Time().unscaledTime + storeSeconds;
}

void StatisticsManager::Update() {
    const double now = Time().unscaledTime;
    if (now < nextLook_) {
        return;
    }
    // Counted from now and not from the missed time, so a long stall is followed by one look, not
    // a burst of them.
    nextLook_ = now + storeSeconds;
    SaveChanged();
}

void StatisticsManager::Initialize() {
    if (entriesParent == nullptr || entryPrefab == nullptr) {
        throw std::logic_error("scene set-up: \"" + gameObject->name +
                               "\" needs entriesParent and entryPrefab");
    }
    // The template's place is the first row and the others go down from it: with y at 100 and a
    // spacing of 30, entry 2 sits at 40.
    const Vec2 top = entryPrefab->localPosition;
    for (size_t i = 0; i < Entries.size(); ++i) {
        GameObject* label = engine().Instantiate(*entryPrefab, entriesParent);
        label->name = "Entry" + std::to_string(i);
        label->localPosition = {top.x, top.y - entrySpacing * static_cast<float>(i)};
        label->SetActive(true);
        Text* text = label->GetComponent<Text>();
        if (text == nullptr) {
            throw std::logic_error("scene set-up: the statistics entry template has no label");
        }
        // A placeholder; OnClick_OpenPanel calls UpdateView right after this and fills in the real
        // value.
        text->text = Entries[i].Shown() + ": 0";
        Entries[i].Text = text;
    }
    isInitialized = true;
}

void StatisticsManager::UpdateView() {
    for (const Entry& entry : Entries) {
        // Labels are null until Initialize has run, so a notation change before the panel's first
        // opening passes through here without effect.
        if (entry.Text != nullptr) {
            entry.Text->text = entry.Shown() + ": " + FormatValue(entry);
        }
    }
}

void StatisticsManager::OnApplicationPause(bool paused) {
    // A paused app can be ended by the system without OnDestroy, so this may be the last chance to
    // write.
    if (paused && state().started) {
        Save();
    }
}

void StatisticsManager::OnDestroy() {
    // An empty store may have just been wiped, and saving now would bring the old counters back.
    if (state().started && !platform().prefs->Entries().empty()) {
        Save();
    }
    // A newer manager may already have taken the pointer, so only the object's own is cleared.
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace quillow
