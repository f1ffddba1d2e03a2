#include "platform/desktop/DesktopServices.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/JsonDepth.h"

extern char** environ;

namespace quillow {

void EventLogFile::Append(const std::string& service, const std::string& line) {
    auto path = files_.Resolve("analytics.log");
    // Never through a link planted under the name, and never into a FIFO (which would block
    // until someone read it).
    const int fd =
        path ? ::open(path->c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644)
             : -1;
    struct stat info {};
    bool ok = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        const std::string text = clock_.Now().ToIsoLocal() + ' ' + service + ' ' + line + '\n';
        size_t done = 0;
        while (ok && done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            ok = n > 0;
            done += ok ? static_cast<size_t>(n) : 0;
        }
    }
    if (fd >= 0) {
        ok = ::close(fd) == 0 && ok;
    }
    if (!ok && !warned_) {
        warned_ = true;
        spdlog::warn("cannot append to the analytics log in {}", files_.root().string());
    }
}

void LogSocialAnalytics::Initialize(std::function<void()> onInitialized) {
    log_.Append("social", "initialize");
    initialized_ = true;
    if (onInitialized) {
        onInitialized();
    }
}

std::string LogAttributionAnalytics::Masked(const std::string& secret) {
    constexpr size_t kShown = 4;
    if (secret.size() <= 2 * kShown) {
        return std::string(secret.size(), '*');
    }
    return std::string(secret.size() - kShown, '*') + secret.substr(secret.size() - kShown);
}

void LogAttributionAnalytics::SetDeveloperKey(const std::string& devKey) {
    log_.Append("attribution", "developer key " + Masked(devKey));
}

void LogAttributionAnalytics::SetAppId(const std::string& appId) {
    log_.Append("attribution", "application " + appId);
}

void LogAttributionAnalytics::Initialize(const std::string& devKey,
                                         const std::string& callbackReceiver) {
    log_.Append("attribution", "initialize " + Masked(devKey) + " " + callbackReceiver);
}

ReminderFile::ReminderFile(const DataFolder& files, const Clock& clock)
    : files_(files), clock_(clock) {
    // Reminders written by an earlier run stay listed until the game cancels them.
    auto bytes = files_.Read(kFileName);
    if (!bytes) {
        return;
    }
    if (JsonNestsTooDeep(*bytes)) {
        spdlog::warn(
            "ignoring a damaged {} (it nests deeper than {} levels); it is replaced at "
            "the next change",
            kFileName, kMaxJsonDepth);
        return;
    }
    try {
        const auto doc = nlohmann::json::parse(*bytes);
        for (const auto& item : doc.at("reminders")) {
            Reminder r;
            r.due = item.value("due", "");
            r.delaySeconds = item.value("delaySeconds", 0.0);
            r.title = item.value("title", "");
            r.body = item.value("body", "");
            r.icon = item.value("icon", "");
            r.smallIcon = item.value("smallIcon", "");
            const auto tint = item.value("tint", std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f});
            if (tint.size() == 4) {
                r.tint = {tint[0], tint[1], tint[2], tint[3]};
            }
            reminders_.push_back(std::move(r));
        }
    } catch (const std::exception& e) {
        spdlog::warn("ignoring a damaged {} ({}); it is replaced at the next change", kFileName,
                     e.what());
        reminders_.clear();
    }
}

void ReminderFile::CancelAll() {
    if (reminders_.empty() && !files_.Exists(kFileName)) {
        return;
    }
    reminders_.clear();
    spdlog::info("reminders cancelled");
    Save();
}

void ReminderFile::Schedule(double delaySeconds, const std::string& title, const std::string& body,
                            const std::string& icon, const std::string& smallIcon, Color tint) {
    Reminder r;
    r.due = clock_.Now().AddSeconds(delaySeconds).ToIsoLocal();
    r.delaySeconds = delaySeconds;
    r.title = title;
    r.body = body;
    r.icon = icon;
    r.smallIcon = smallIcon;
    r.tint = tint;
    spdlog::info("reminder at {}: {} - {}", r.due, title, body);
    reminders_.push_back(std::move(r));
    Save();
}

void ReminderFile::Save() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : reminders_) {
        list.push_back({{"due", r.due},
                        {"delaySeconds", r.delaySeconds},
                        {"title", r.title},
                        {"body", r.body},
                        {"icon", r.icon},
                        {"smallIcon", r.smallIcon},
                        {"tint", {r.tint.r, r.tint.g, r.tint.b, r.tint.a}}});
    }
    const nlohmann::json doc = {{"reminders", list}};
    files_.Write(kFileName, doc.dump(2) + "\n");
}

bool SdlClipboard::SetText(const std::string& text) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlClipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE) {
        return {};
    }
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    std::string copy(text);
    SDL_free(text);
    return copy;
}

void DesktopShareSheet::Share(const std::string& filePath, const std::string& subject,
                              const std::string& text) {
    const std::string message = subject.empty() ? text : subject + "\n" + text;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(message.c_str()) == 0) {
        clipboard_ = message;
        spdlog::info("share: the message is on the clipboard: {}", message);
    } else {
        spdlog::info("share: the message: {}", message);
    }
    if (filePath.empty()) {
        return;
    }
    spdlog::info("share: the screenshot is saved at {}", filePath);
    opener_.OpenFile(filePath);
}

void LogHaptics::Play(HapticKind kind) {
    spdlog::debug("haptic: {}", HapticName(kind));
}

XdgUrlOpener::~XdgUrlOpener() {
    Reap(false);
}

bool XdgUrlOpener::Allowed(const std::string& url) {
    auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return starts("mailto:") || starts("https://") || starts("http://");
}

bool XdgUrlOpener::OpenFile(const std::filesystem::path& file) {
    Reap(false);
    std::error_code error;
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, error)) {
        spdlog::warn("not opening \"{}\": only an existing file given by its full path is opened",
                     file.string());
        return false;
    }
    return Spawn(file.string());
}

bool XdgUrlOpener::Open(const std::string& url) {
    Reap(false);
    if (!Allowed(url)) {
        spdlog::warn("not opening \"{}\": only mailto:, http:// and https:// addresses are opened",
                     url);
        return false;
    }
    return Spawn(url);
}

bool XdgUrlOpener::Spawn(const std::string& what) {
    std::string program = program_;
    std::string argument = what;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        spdlog::warn("cannot start {} to open {}: {}", program_, what, std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    spdlog::info("opening {}", what);
    return true;
}

namespace {

// Letters, digits and . _ : - only, and at least one: nothing that could change the address.
bool PlainStoreTerm(const std::string& term) {
    return !term.empty() && std::all_of(term.begin(), term.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' ||
               c == ':' || c == '-';
    });
}

}  // namespace

std::string DesktopAppStore::WebPage(const std::string& address) {
    const auto after = [&address](const std::string& prefix) -> std::optional<std::string> {
        if (address.rfind(prefix, 0) != 0) {
            return std::nullopt;
        }
        return address.substr(prefix.size());
    };
    if (const auto id = after("market://details?id=")) {
        return PlainStoreTerm(*id) ? "https://play.google.com/store/apps/details?id=" + *id : "";
    }
    if (const auto terms = after("market://search?q=")) {
        return PlainStoreTerm(*terms) ? "https://play.google.com/store/search?q=" + *terms : "";
    }
    if (after("https://") || after("http://")) {
        return address;
    }
    return {};
}

bool DesktopAppStore::OpenPage(const std::string& address) {
    const std::string page = WebPage(address);
    if (page.empty()) {
        spdlog::warn("not opening \"{}\": not a store address this desktop can show", address);
        return false;
    }
    return opener_.Open(page);
}

void XdgUrlOpener::WaitForChildren() {
    Reap(true);
}

void XdgUrlOpener::Reap(bool block) {
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        const pid_t r = waitpid(*it, &status, block ? 0 : WNOHANG);
        if (r == *it || (r < 0 && errno == ECHILD)) {
            it = children_.erase(it);
        } else {
            ++it;
        }
    }
}

DeviceDescription SdlDeviceInfo::Describe() const {
    DeviceDescription d;
    struct utsname name {};
    d.operatingSystem = SDL_GetPlatform();
    if (uname(&name) == 0) {
        d.operatingSystem += std::string(" ") + name.release;
    }
    d.model = "Desktop";
    std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
    std::string line;
    if (product && std::getline(product, line) && !line.empty()) {
        d.model = line;
    }
    SDL_DisplayMode mode{};
    const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        d.screenWidth = mode.w;
        d.screenHeight = mode.h;
        if (mode.refresh_rate > 0) {
            d.refreshRate = mode.refresh_rate;
        }
    }
    return d;
}

}  // namespace quillow
