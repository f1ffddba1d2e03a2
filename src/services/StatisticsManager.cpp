#include "services/StatisticsManager.h"

namespace quillow {

void StatisticsManager::Increase(const std::string& entryName, double value) {
    for (Entry& entry : Entries) {
        if (entry.Name == entryName) {
            entry.Value += value;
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

void StatisticsManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace quillow
