/*
 * Downloads one document at a time over HTTPS, moving forward only when it is polled. Start()
 * clears the last result and either attaches a libcurl easy handle to the multi handle or finishes
 * at once with an error. Take() then drives the transfer, and on completion Finish() detaches the
 * handle and parks the result in outcome_, which Take() hands out once. A non-null easy_ marks a
 * transfer in flight, while multi_ is created on first need and kept for later starts.
 */
#include "platform/desktop/CurlRemoteConfig.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace quillow {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlRemoteConfig::CurlRemoteConfig(std::string url, double timeoutSeconds)
    : url_(std::move(url)), timeoutMs_(RemoteConfigTimeoutMs(timeoutSeconds)) {
    GlobalInit();
}

CurlRemoteConfig::~CurlRemoteConfig() {
    // libcurl's order of teardown: the easy handle leaves the multi handle before it is freed, and
    // the multi handle goes last.
    if (easy_ != nullptr) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
    }
    if (multi_ != nullptr) {
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
    }
}

size_t CurlRemoteConfig::Receive(char* data, size_t size, size_t count, void* self) {
    auto* fetcher = static_cast<CurlRemoteConfig*>(self);
    const size_t bytes = size * count;
    // Checked before appending, so body_ never exceeds kMaxBytes; a body of exactly that size is
    // accepted. tooLarge_ lets Take() tell this abort from other write errors.
    if (fetcher->body_.size() + bytes > kMaxBytes) {
        fetcher->tooLarge_ = true;
        return 0;  // ends the transfer with a write error
    }
    fetcher->body_.append(data, bytes);
    return bytes;
}

void CurlRemoteConfig::Finish(RemoteFetch outcome) {
    if (easy_ != nullptr) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    // Logged before the move below, which may empty the outcome's strings.
    LogRemoteConfigOutcome(url_, outcome);
    outcome_ = std::move(outcome);
}

void CurlRemoteConfig::Start() {
    if (easy_ != nullptr) {
        return;
    }
    outcome_.reset();
    body_.clear();
    tooLarge_ = false;
    errorBuffer_[0] = '\0';
    if (auto refusal = RemoteConfigRefusal(url_)) {
        RemoteFetch refused;
        refused.error = std::move(*refusal);
        Finish(std::move(refused));
        return;
    }
    if (multi_ == nullptr) {
        multi_ = curl_multi_init();
    }
    CURL* easy = curl_easy_init();
    if (multi_ == nullptr || easy == nullptr) {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        RemoteFetch failed;
        failed.error = "the network library could not start a transfer";
        Finish(std::move(failed));
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Turns HTTP statuses of 400 and above into errors, so an error page is not delivered as the
    // document.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quillow/0.1");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlRemoteConfig::Receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        // easy_ is still null here, so Finish() would not free this handle.
        curl_easy_cleanup(easy);
        RemoteFetch failed;
        failed.error = "the network library could not start a transfer";
        Finish(std::move(failed));
        return;
    }
    // Set only once the handle is attached, because Finish() and the destructor remove a non-null
    // easy_ from multi_.
    easy_ = easy;
    spdlog::info("remote configuration: fetching {}", url_);
}

std::optional<RemoteFetch> CurlRemoteConfig::Take() {
    if (easy_ != nullptr) {
        int running = 0;
        curl_multi_perform(static_cast<CURLM*>(multi_), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
            if (message->msg != CURLMSG_DONE || message->easy_handle != easy_) {
                continue;
            }
            RemoteFetch outcome;
            const CURLcode code = message->data.result;
            if (code == CURLE_OK) {
                outcome.ok = true;
                outcome.document = std::move(body_);
            } else if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
                outcome.error = RemoteConfigTooLarge();
            } else {
                outcome.error = errorBuffer_[0] != '\0' ? std::string(errorBuffer_)
                                                        : std::string(curl_easy_strerror(code));
            }
            Finish(std::move(outcome));
            // Finish() removed the handle, which invalidates `message`, so the loop must not go
            // on.
            break;
        }
    }
    auto outcome = std::move(outcome_);
    // A moved-from optional still holds a value; without the reset the next Take() would report a
    // second, hollow outcome.
    outcome_.reset();
    return outcome;
}

}  // namespace quillow
