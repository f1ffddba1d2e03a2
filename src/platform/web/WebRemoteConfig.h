#pragma once

#include <optional>
#include <string>

#include "platform/RemoteConfigSource.h"
#include "platform/Services.h"

namespace quillow {

// Fetches the configuration document with the browser's fetch (src/platform/web/js/fetch.js):
// Take() only looks at how the fetch stands, so the frame loop never waits on the network. Only
// https:// addresses are fetched (a redirect to anything else is refused too), the fetch ends
// after the time limit, and a body over kRemoteConfigMaxBytes is refused; the settings are those
// of every source (scenes/config.json).
class WebRemoteConfig : public RemoteConfigFetcher {
  public:
    WebRemoteConfig(std::string url, double timeoutSeconds);
    // Ends a fetch still under way.
    ~WebRemoteConfig() override;
    WebRemoteConfig(const WebRemoteConfig&) = delete;
    WebRemoteConfig& operator=(const WebRemoteConfig&) = delete;

    void Start() override;
    std::optional<RemoteFetch> Take() override;
    bool running() const { return fetch_ != 0; }
    const std::string& url() const { return url_; }

  private:
    void Finish(RemoteFetch outcome);

    std::string url_;
    long timeoutMs_;
    int fetch_ = 0;
    std::optional<RemoteFetch> outcome_;
};

}  // namespace quillow
