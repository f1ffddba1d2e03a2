#pragma once

#include <optional>
#include <string>

#include "config/parseJSON.h"
#include "platform/Component.h"
#include "platform/Services.h"

namespace quillow {

class ConfigManager;
class ConfigHandler;

// Brings the configuration document in when the scene starts: asks the platform's configuration
// server for it, caches what it serves, falls back on the cached copy when it serves nothing
// usable, then applies the values and settles the player's A/B test cohort. Lives on the
// configuration object beside ConfigManager and ConfigHandler.
class RemoteConfigLoader : public Behaviour<RemoteConfigLoader> {
  public:
    // Where the document in force came from: Default (none yet, or none usable), Cache, Remote.
    ConfigSource documentSource = ConfigSource::Default;
    // True once the fetch has ended and its outcome (or the fallback) has been applied.
    bool settled = false;
    // Why the served document was not used; empty when it was, or before the fetch ends.
    std::string fetchError;

    void Start() override;
    void Update() override;

  private:
    void Settle(const RemoteFetch& outcome);

    ConfigManager* manager_ = nullptr;
    ConfigHandler* handler_ = nullptr;
};

}  // namespace quillow
