#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace quillow {

class GameObject;
class Text;

// The player's lifetime counters, added to by name from anywhere in the game, listed in the
// statistics panel and stored at pause, at quit, before an export and, while they change, every
// `storeSeconds` of play, so a game that ends without a quit loses little counting.
class StatisticsManager : public Behaviour<StatisticsManager> {
  public:
    struct Entry {
        enum class View : int32_t { Int = 0, Currency = 1, Seconds = 2 };
        std::string Name;
        // The name on screen where it differs from `Name`, which stays the counter's key.
        std::string Caption;
        double Value = 0.0;
        View view = View::Int;
        quillow::Text* Text = nullptr;

        const std::string& Shown() const { return Caption.empty() ? Name : Caption; }
    };

    static inline StatisticsManager* Instance = nullptr;
    static void ResetStatics() { Instance = nullptr; }

    // The preference-store key of a counter.
    static std::string KeyOf(const std::string& entryName) { return "Statisticks" + entryName; }
    // A counter's value as its label shows it after the name and ": ".
    static std::string FormatValue(const Entry& entry);

    std::vector<Entry> Entries;
    // One label per entry is cloned from the template under the parent, stacked downwards from the
    // template's own position by `entrySpacing`.
    GameObject* entriesParent = nullptr;
    GameObject* entryPrefab = nullptr;
    float entrySpacing = 56.0f;
    bool isInitialized = false;
    // Seconds of play (running time) between two looks for changed counters to store.
    double storeSeconds = 10.0;

    // Adds to the first counter of that exact name; an unknown name is ignored.
    void Increase(const std::string& entryName, double value);
    // The counter's value, or 0 for an unknown name.
    double ValueOf(const std::string& entryName) const;

    // Bound to the control that opens the statistics panel.
    void OnClick_OpenPanel();
    // Reads every stored counter; an unreadable one keeps 0 and is logged.
    void Load();
    void Save();
    // Stores the counters that changed since they were loaded or stored; not before they were
    // loaded (that would store zeros), nor once the scene is on its way out (an erase or an
    // import has the store by then).
    void SaveChanged();
    void Initialize();
    void UpdateView();

    void Awake() override { Instance = this; }
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override { Save(); }
    // A paused game may be ended without a quit (a phone reclaims it, a desktop loses power), so
    // the counters are stored then too; not before they were loaded, which would store zeros.
    void OnApplicationPause(bool paused) override;
    // A world switch rebuilds this component from the store, so the run's counts are stored first;
    // not before they were loaded (that would store zeros), nor into an emptied store (the player
    // erased the save, which must stay erased).
    void OnDestroy() override;

  private:
    // Every counter's value as the store holds it, in the order of `Entries`.
    std::vector<double> stored_;
    double nextLook_ = 0.0;
};

}  // namespace quillow
