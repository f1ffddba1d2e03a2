/*
 * Carries out the game's requests to the desktop: copying and reading clipboard text, opening
 * links and files, and describing the machine. Shares and store pages both end in XdgUrlOpener,
 * which checks its argument, starts the opener program as a child process and keeps its pid.
 * Finished children are collected on the next open request and in the destructor, without
 * blocking. Calls that need the window system test first that SDL's video subsystem is running.
 */
#include "platform/desktop/DesktopServices.h"

#include <SDL.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/Addresses.h"

extern char** environ;

namespace quillow {

bool SdlClipboard::SetText(const std::string& text) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlClipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE) {
        return {};
    }
    // SDL hands over a buffer that the caller must release with SDL_free, so the text is copied
    // into a string first.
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
    // clipboard_ changes only when SDL accepted the text; after a failure it still holds the
    // message of an earlier successful share.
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
    // Non-blocking, so a picture viewer that is still open does not hold up shutdown.
    Reap(false);
}

bool XdgUrlOpener::Allowed(const std::string& url) {
    return OpenableAddress(url);
}

bool XdgUrlOpener::OpenFile(const std::filesystem::path& file) {
    Reap(false);
    std::error_code error;
    // The error_code overload makes a missing or unreadable path count as refused instead of
    // throwing. An absolute path also starts with a slash, so the opener cannot take it for an
    // option.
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
    // posix_spawnp searches PATH and returns the error number itself, so rc rather than errno goes
    // to strerror. Success means only that the program started; its exit status is not examined
    // later.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        spdlog::warn("cannot start {} to open {}: {}", program_, what, std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    spdlog::info("opening {}", what);
    return true;
}

std::string DesktopAppStore::WebPage(const std::string& address) {
    return StoreWebPage(address);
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
        // ECHILD means there is no such child left to wait for, so the pid is dropped. A zero
        // result under WNOHANG means it is still running, and it stays for a later pass.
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
    // Without a readable, non-empty product name the model stays "Desktop".
    if (product && std::getline(product, line) && !line.empty()) {
        d.model = line;
    }
    SDL_DisplayMode mode{};
    const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        d.screenWidth = mode.w;
        d.screenHeight = mode.h;
        // SDL reports 0 for an unknown refresh rate; the description then keeps its default.
        if (mode.refresh_rate > 0) {
            d.refreshRate = mode.refresh_rate;
        }
    }
    return d;
}

}  // namespace quillow
