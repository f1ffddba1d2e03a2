/*
 * Loads the remote configuration settings and holds the rules around a fetch: which addresses are
 * refused, how long to wait and how large a document may be. The fetch itself is not done here;
 * its body goes through RemoteConfigReceived, which turns it into a RemoteFetch that
 * LogRemoteConfigOutcome can report. Functions returning an optional string give the reason for a
 * failure, and nothing on success.
 */
#include "platform/RemoteConfigSource.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/JsonDepth.h"
#include "platform/SafeFile.h"

namespace quillow {

std::optional<std::string> LoadRemoteConfigSettings(const std::filesystem::path& assetsDir,
                                                    RemoteConfigSettings* settings) {
    const auto file = assetsDir / "scenes" / "config.json";
    std::string error;
    const auto text = ReadRegularFile(file, kMaxReadBytes, &error);
    if (!text) {
        return "remote configuration settings: cannot read " + file.string() + ": " + error;
    }
    if (JsonNestsTooDeep(*text)) {
        return "remote configuration settings: " + file.string() + " nests deeper than " +
               std::to_string(kMaxJsonDepth) + " levels";
    }
    // With exceptions switched off, a syntax error comes back as a discarded value. The object
    // check also matters below, since value() throws on anything but an object.
    const auto root = nlohmann::json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return "remote configuration settings: " + file.string() + " is not a JSON object";
    }
    // A missing path gives null, which then fails the type tests.
    const auto url =
        root.value(nlohmann::json::json_pointer("/remote/url/value"), nlohmann::json());
    const auto timeout =
        root.value(nlohmann::json::json_pointer("/remote/timeoutSeconds/value"), nlohmann::json());
    if (!url.is_string() || !timeout.is_number() || !(timeout.get<double>() > 0.0)) {
        return "remote configuration settings: " + file.string() +
               " needs /remote/url (text) and /remote/timeoutSeconds (seconds above 0)";
    }
    // Written only once every check has passed, so a failure leaves the caller's settings as they
    // were.
    settings->url = url.get<std::string>();
    settings->timeoutSeconds = timeout.get<double>();
    return std::nullopt;
}

std::optional<std::string> RemoteConfigRefusal(const std::string& url) {
    if (url.empty()) {
        return "no configuration address is set";
    }
    if (url.rfind("https://", 0) != 0) {
        return "only https:// addresses are fetched, not \"" + url + "\"";
    }
    return std::nullopt;
}

long RemoteConfigTimeoutMs(double timeoutSeconds) {
    // Clamped in seconds before the conversion: 0.2 gives 500, 10 gives 10000 and 300 gives
    // 120000.
    return static_cast<long>(std::clamp(timeoutSeconds, 0.5, 120.0) * 1000.0);
}

std::string RemoteConfigTooLarge() {
    return "the document is larger than " + std::to_string(kRemoteConfigMaxBytes) + " bytes";
}

RemoteFetch RemoteConfigReceived(std::string body) {
    RemoteFetch outcome;
    // A body of exactly the limit is accepted; a larger one is dropped whole, not cut short.
    if (body.size() > kRemoteConfigMaxBytes) {
        outcome.error = RemoteConfigTooLarge();
        return outcome;
    }
    outcome.ok = true;
    outcome.document = std::move(body);
    return outcome;
}

void LogRemoteConfigOutcome(const std::string& url, const RemoteFetch& outcome) {
    if (outcome.ok) {
        spdlog::info("remote configuration: {} bytes from {}", outcome.document.size(), url);
    } else {
        spdlog::info("remote configuration: nothing from {}: {}", url, outcome.error);
    }
}

}  // namespace quillow
