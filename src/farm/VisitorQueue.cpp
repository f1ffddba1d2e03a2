/*
 * Starts visits from one due time per figure. Start checks the per-figure lists and spaces out the
 * first due times. Update then pushes a figure's due time ahead while it is busy and starts a
 * visit once it is idle and due. Separately, CheckVisitors hands the name of the visitors' track
 * to Clients every second.
 */
#include "farm/VisitorQueue.h"

#include <stdexcept>
#include <string>

#include "core/GameManager.h"
#include "core/UpdateData.h"
#include "farm/Clients.h"
#include "farm/Visitor.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"

namespace quillow {

void VisitorQueue::RemapReferences(const CloneMap& map) {
    map.Remap(clients);
}

void VisitorQueue::Start() {
    const size_t n = clients->Visitors.size();
    if (visitSeconds.size() != n || directions.size() != n) {
        throw std::logic_error("scene set-up: \"" + gameObject->Path() +
                               "\" needs a visit time and a direction for every visitor");
    }
    nextVisit_.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        nextVisit_[i] = Time().time + stagger * static_cast<float>(i);
    }
    CheckVisitors();
    // Cheap enough to ask once a second, and no upgrade path needs to know about visitors.
    InvokeRepeating("CheckVisitors", 1.0f, 1.0f, [this] { CheckVisitors(); });
}

void VisitorQueue::CheckVisitors() {
    clients->SetVisitors(UpdateData::In->stringIndexWorld + visitorsTrack);
}

double VisitorQueue::Profit() const {
    const UpdateData::Update& track =
        UpdateData::In->Track(UpdateData::In->stringIndexWorld + profitTrack);
    return profitPerVisit * track.GetData(0, 0);
}

void VisitorQueue::Update() {
    const double now = Time().time;
    // The index also runs through the lists sized in Start, so Visitors must not grow after that.
    for (size_t i = 0; i < clients->Visitors.size(); ++i) {
        GameObject* figure = clients->Visitors[i];
        Visitor* visitor = figure != nullptr ? figure->GetComponent<Visitor>() : nullptr;
        // A hidden figure keeps its old due time, so if that has passed, its visit starts on the
        // first update after it is shown.
        if (visitor == nullptr || !figure->activeInHierarchy()) {
            continue;
        }
        if (visitor->Closed || visitor->phase() != Visitor::Phase::Idle) {
            // Busy: the next visit waits for a pause after it is back.
            nextVisit_[i] = now + pauseSeconds;
            continue;
        }
        if (now >= nextVisit_[i]) {
            visitor->Closed = true;
            // The profit is fixed here: 10 per visit at a track value of 4 pays 40, even if the
            // track rises before the heart is full.
            visitor->StartAnimationClient(visitSeconds[i], Profit(), directions[i]);
        }
    }
}

}  // namespace quillow
