/*
 * Turns an upgrade track's value into a number of visible visitors, switching on the figures
 * beyond the first four.
 */
#include "farm/Clients.h"

#include <cmath>

#include "core/UpdateData.h"
#include "platform/GameObject.h"

namespace quillow {

void Clients::RemapReferences(const CloneMap& map) {
    for (GameObject*& visitor : Visitors) {
        map.Remap(visitor);
    }
}

void Clients::SetVisitors(const std::string& nameUpdateVisitors) {
    const double value = UpdateData::In->Track(nameUpdateVisitors).GetData(0, 0);
    // The fraction is dropped: 6.9 counts as 6, which switches on figures 4 and 5. A value past
    // the end of the list stops at its last figure.
    const auto count = static_cast<long long>(std::trunc(value));
    if (count < 5) {
        return;
    }
    for (long long i = 4; i < count && i < static_cast<long long>(Visitors.size()); ++i) {
        GameObject* visitor = Visitors[static_cast<size_t>(i)];
        if (visitor != nullptr && !visitor->activeInHierarchy()) {
            visitor->SetActive(true);
        }
    }
}

}  // namespace quillow
