#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

// Starts the attribution analytics service on the first run; it then measures installs itself.
class AttributionAnalytics : public Behaviour<AttributionAnalytics> {
  public:
    // Build settings: 22 letters and digits, and the application's package identifier.
    std::string devKey;
    std::string appId;

    // True for a developer key the service accepts: exactly 22 ASCII letters and digits.
    static bool IsValidDevKey(const std::string& key);

    void Start() override;
};

}  // namespace quillow
