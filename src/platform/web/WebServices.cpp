/*
 * Carries out the game's platform services by calling functions of the page, with the checks, the
 * logging and the stored schedule kept on this side. WebServices owns the services and must be
 * opened before it is wired, because Open() creates the configuration fetcher whose pointer Wire()
 * hands out. A global pointer to the instance constructed last lets the two exported functions at
 * the end start a test fetch and poll it.
 */
#include "platform/web/WebServices.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/Addresses.h"
#include "platform/SafeFile.h"

extern "C" {
// src/platform/web/js/services.js
void quillow_services_open();
int quillow_clipboard_write(const char* text);
char* quillow_clipboard_prompt();
int quillow_open_address(const char* url);
int quillow_share(const char* subject, const char* text, const unsigned char* bytes, int length,
                  const char* fileName);
void quillow_vibrate(int ms);
int quillow_notify_schedule(double delayMs, const char* title, const char* body);
void quillow_notify_cancel_all();
char* quillow_device_describe(int* width, int* height, int* refreshRate);
}

namespace quillow {

namespace {

// A text the page made with malloc, taken over and freed.
std::string TakeText(char* text) {
    // Null becomes an empty string, so callers see no difference between no text and an empty one.
    if (text == nullptr) {
        return {};
    }
    std::string copy(text);
    std::free(text);
    return copy;
}

// The services the page's test hooks reach.
WebServices* gServices = nullptr;

}  // namespace

bool WebClipboard::SetText(const std::string& text) {
    // The page answers 0 for a refusal; any other number counts as taken.
    return quillow_clipboard_write(text.c_str()) != 0;
}

std::string WebClipboard::GetText() {
    return TakeText(quillow_clipboard_prompt());
}

bool WebUrlOpener::Open(const std::string& url) {
    // Checked before the page is called, so an address of another kind never reaches it. False can
    // therefore mean refused here or not opened by the page.
    if (!OpenableAddress(url)) {
        spdlog::warn("not opening \"{}\": only mailto:, http:// and https:// addresses are opened",
                     url);
        return false;
    }
    spdlog::info("opening {}", url);
    return quillow_open_address(url.c_str()) != 0;
}

bool WebAppStore::OpenPage(const std::string& address) {
    // An empty result means the address has no web page to show. Otherwise the page's address
    // still goes through the opener, with its own check and log line.
    const std::string page = StoreWebPage(address);
    if (page.empty()) {
        spdlog::warn("not opening \"{}\": not a store address a browser can show", address);
        return false;
    }
    return opener_.Open(page);
}

// A picture that cannot be read does not stop the share: it is logged, and the message goes out
// with a picture of 0 bytes.
void WebShareSheet::Share(const std::string& filePath, const std::string& subject,
                          const std::string& text) {
    std::string picture;
    std::string fileName = "quillow.png";
    if (!filePath.empty()) {
        std::string error;
        // The limit of 32 MiB, 33554432 bytes, also keeps the size within an int for the call
        // below.
        if (auto bytes = ReadRegularFile(filePath, kMaxPictureBytes, &error)) {
            picture = std::move(*bytes);
            // Only the last part of the path is passed on: "shots/a.png" becomes "a.png". The
            // default name stays when no picture was read.
            fileName = std::filesystem::path(filePath).filename().string();
        } else {
            spdlog::info("share: no picture ({}: {})", filePath, error);
        }
    }
    // The answer only chooses the log line; Share() returns nothing to the game. The picture's
    // bytes live until this function ends, so the page must copy whatever it needs longer.
    const int how = quillow_share(subject.c_str(), text.c_str(),
                                  reinterpret_cast<const unsigned char*>(picture.data()),
                                  static_cast<int>(picture.size()), fileName.c_str());
    switch (how) {
        case 1:
            spdlog::info("share: the share sheet has the picture and the message");
            break;
        case 2:
            spdlog::info("share: the share sheet has the message");
            break;
        case 3:
            spdlog::info("share: the picture is downloaded as {}; the message is on the clipboard",
                         fileName);
            break;
        case 4:
            spdlog::info("share: the message is on the clipboard");
            break;
        default:
            spdlog::info("share: this browser can neither share nor copy: {}", text);
            break;
    }
}

// The switch has no default, so a compiler can warn when a new kind is not handled; the return
// after it covers a value outside the enum.
int WebHaptics::Milliseconds(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light:
            return 10;
        case HapticKind::Medium:
            return 20;
        case HapticKind::Selection:
            return 5;
    }
    return 10;
}

void WebHaptics::Play(HapticKind kind) {
    quillow_vibrate(Milliseconds(kind));
}

// A reminder is held twice, by the page and in the stored schedule, so both are cleared.
void WebNotifications::CancelAll() {
    quillow_notify_cancel_all();
    schedule_.CancelAll();
}

// The stored schedule gets every detail, the page only the delay, title and body. The page counts
// in milliseconds: a delay of 90 seconds is passed as 90000.
void WebNotifications::Schedule(double delaySeconds, const std::string& title,
                                const std::string& body, const std::string& icon,
                                const std::string& smallIcon, Color tint) {
    schedule_.Schedule(delaySeconds, title, body, icon, smallIcon, tint);
    quillow_notify_schedule(delaySeconds * 1000.0, title.c_str(), body.c_str());
}

DeviceDescription WebDeviceInfo::Describe() const {
    DeviceDescription d;
    int width = 0, height = 0, refresh = 0;
    // This one call returns the text and fills the three numbers, so it has to come before the
    // checks on them. A number the page leaves alone stays 0 and is skipped.
    d.operatingSystem = TakeText(quillow_device_describe(&width, &height, &refresh));
    d.model = "Web browser";
    // Width and height are taken together or not at all: 1080 by 0 leaves both at their defaults.
    // The refresh rate is judged on its own.
    if (width > 0 && height > 0) {
        d.screenWidth = width;
        d.screenHeight = height;
    }
    if (refresh > 0) {
        d.refreshRate = refresh;
    }
    return d;
}

// Members are built in the order of their declaration, so the event log exists before the three
// analytics services that are given it, and is destroyed after them.
WebServices::WebServices(const DataFolder& files, const Clock& clock)
    : eventLog_(files, clock, kEventLogBytes), notifications_(files, clock) {
    gServices = this;
}

WebServices::~WebServices() {
    // Only the instance the hooks point at clears the pointer; destroying an older one leaves a
    // newer one reachable.
    if (gServices == this) {
        gServices = nullptr;
    }
}

std::optional<std::string> WebServices::Open(const std::filesystem::path& assetsDir) {
    // An error ends Open() here, with no fetcher made, the page's services not opened and the
    // engine's analytics not initialized.
    if (auto error = LoadRemoteConfigSettings(assetsDir, &remoteSettings_)) {
        return *error;
    }
    remoteConfig_ =
        std::make_unique<WebRemoteConfig>(remoteSettings_.url, remoteSettings_.timeoutSeconds);
    quillow_services_open();
    // The engine's own service starts with the engine, before any game code runs.
    engineAnalytics_.Initialize();
    return std::nullopt;
}

// The platform gets plain pointers to members, so this object must outlive its use of them.
void WebServices::Wire(Platform& platform) {
    platform.audio = &audio_;
    platform.engineAnalytics = &engineAnalytics_;
    platform.socialAnalytics = &socialAnalytics_;
    platform.attributionAnalytics = &attributionAnalytics_;
    platform.notifications = &notifications_;
    platform.shareSheet = &shareSheet_;
    platform.clipboard = &clipboard_;
    platform.haptics = &haptics_;
    platform.urlOpener = &urlOpener_;
    platform.appStore = &appStore_;
    platform.deviceInfo = &deviceInfo_;
    // Null until Open() has succeeded. Another Open() would replace the fetcher, and the platform
    // would then have to be wired again.
    platform.remoteConfig = remoteConfig_.get();
}

void WebServices::Update() {
    audio_.Tick();
}

void WebServices::SetPaused(bool paused) {
    audio_.SetPaused(paused);
}

// A new probe replaces the one before it, whose destructor ends a fetch still under way. A time
// limit of 0 or less falls back to the settings' limit, so Open() should have read them first.
void WebServices::StartProbe(const std::string& url, double timeoutSeconds) {
    probe_ = std::make_unique<WebRemoteConfig>(
        url, timeoutSeconds > 0.0 ? timeoutSeconds : remoteSettings_.timeoutSeconds);
    probe_->Start();
}

// No value means either that no probe was started or that it has nothing to hand out yet.
std::optional<RemoteFetch> WebServices::TakeProbe() {
    return probe_ ? probe_->Take() : std::nullopt;
}

}  // namespace quillow

extern "C" {

// The browser test's way to the configuration fetch: starts one of `url` (with the settings' time
// limit unless `timeoutSeconds` is above 0), then each poll answers "" while it runs and its
// outcome as JSON ({"ok", "error", "bytes"}) once it has ended.
EMSCRIPTEN_KEEPALIVE void quillow_services_probe_fetch(const char* url, double timeoutSeconds) {
    if (quillow::gServices != nullptr) {
        quillow::gServices->StartProbe(url, timeoutSeconds);
    }
}

EMSCRIPTEN_KEEPALIVE const char* quillow_services_probe_take() {
    // Static, so the returned pointer stays valid after the call. The next poll overwrites the
    // text, so the page must read it before then.
    static std::string answer;
    answer.clear();
    if (quillow::gServices != nullptr) {
        if (auto outcome = quillow::gServices->TakeProbe()) {
            // "bytes" is the document's size, not its content. The dump is compact, and its error
            // handler replaces invalid UTF-8 in the error text where the default would throw. As
            // an outcome is handed out once, later polls answer "" again.
            answer = nlohmann::json{{"ok", outcome->ok},
                                    {"error", outcome->error},
                                    {"bytes", outcome->document.size()}}
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    return answer.c_str();
}

}  // extern "C"
