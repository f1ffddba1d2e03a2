#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Clients;

// Keeps the customers coming: every shown figure that is back in place starts its next visit
// after a short pause, paying a base amount times the world's crop-profit value, and the extra
// figures are switched on as the worker track grows.
class VisitorQueue : public Behaviour<VisitorQueue> {
  public:
    Clients* clients = nullptr;
    // Per figure, in the order of `Clients::Visitors`.
    std::vector<float> visitSeconds;
    std::vector<Vec2> directions;
    // Coins (and experience) of one visit per unit of the crop-profit track's value.
    double profitPerVisit = 10.0;
    float pauseSeconds = 2.0f;
    // Delay of figure i's first visit: i times this.
    float stagger = 1.5f;
    // Track names without the world prefix.
    std::string profitTrack = "PROFIT";
    std::string visitorsTrack = "WORKER";

    void Start() override;
    void Update() override;
    void CheckVisitors();
    void RemapReferences(const CloneMap& map) override;

  private:
    double Profit() const;

    std::vector<double> nextVisit_;
};

}  // namespace quillow
