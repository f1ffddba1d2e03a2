#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/RemoteConfigSource.h"
#include "platform/Services.h"

namespace quillow {

// Fetches the configuration document over HTTPS with libcurl's multi interface: Take() advances
// the transfer without waiting, so the frame loop never stalls on the network. Only https://
// addresses are fetched (redirects too), the server's certificate is checked, the transfer ends
// after `timeoutSeconds`, and a body larger than kMaxBytes is refused.
class CurlRemoteConfig : public RemoteConfigFetcher {
  public:
    using Settings = RemoteConfigSettings;
    static std::optional<std::string> LoadSettings(const std::filesystem::path& assetsDir,
                                                   Settings* settings) {
        return LoadRemoteConfigSettings(assetsDir, settings);
    }

    static constexpr size_t kMaxBytes = kRemoteConfigMaxBytes;

    CurlRemoteConfig(std::string url, double timeoutSeconds);
    ~CurlRemoteConfig() override;
    CurlRemoteConfig(const CurlRemoteConfig&) = delete;
    CurlRemoteConfig& operator=(const CurlRemoteConfig&) = delete;

    void Start() override;
    std::optional<RemoteFetch> Take() override;
    bool running() const { return easy_ != nullptr; }
    const std::string& url() const { return url_; }

  private:
    void Finish(RemoteFetch outcome);
    static size_t Receive(char* data, size_t size, size_t count, void* self);

    std::string url_;
    long timeoutMs_;
    void* multi_ = nullptr;
    void* easy_ = nullptr;
    std::string body_;
    bool tooLarge_ = false;
    char errorBuffer_[256] = {};
    std::optional<RemoteFetch> outcome_;
};

}  // namespace quillow
