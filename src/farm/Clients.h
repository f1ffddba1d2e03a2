#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace quillow {

class GameObject;

// The scene's visitor figures: entries 0 to 3 are always there, later ones are switched on by an
// upgrade track's value.
class Clients : public Behaviour<Clients> {
  public:
    std::vector<GameObject*> Visitors;

    // Switches on figures 4 up to the track's value minus one; never switches one off. Throws
    // when no track is keyed `nameUpdateVisitors`.
    void SetVisitors(const std::string& nameUpdateVisitors);

    void RemapReferences(const CloneMap& map) override;
};

}  // namespace quillow
