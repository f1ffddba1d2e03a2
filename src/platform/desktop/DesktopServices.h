#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/EventLog.h"
#include "platform/ReminderFile.h"
#include "platform/Services.h"

struct SDL_Window;

namespace quillow {

// Desktop versions of the platform services, doing as much of the job as a desktop can; the
// analytics log and the reminder schedule are shared with the other back ends.

class LogHaptics : public Haptics {
  public:
    void Play(HapticKind kind) override;
};

// Opens mail links and web pages with the desktop's handler (xdg-open), started directly with an
// argument vector, never through a shell. Other kinds of address are refused, so a stored or
// configured value can never start a local program or open a local file.
class XdgUrlOpener : public UrlOpener {
  public:
    explicit XdgUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~XdgUrlOpener() override;
    bool Open(const std::string& url) override;
    static bool Allowed(const std::string& url);
    // Opens an existing regular file, given by its absolute path, with the desktop's viewer for it.
    bool OpenFile(const std::filesystem::path& file);
    // Waits for every opener started so far (tests).
    void WaitForChildren();

  private:
    bool Spawn(const std::string& argument);
    void Reap(bool block);
    std::string program_;
    std::vector<pid_t> children_;
};

// A desktop has no share sheet: the screenshot, already saved in the data folder, is opened with
// the desktop's picture viewer so the player can pass it on, the message goes to the clipboard,
// and the log says where both are.
// The window system's clipboard through SDL; without a video subsystem there is none.
class SdlClipboard : public Clipboard {
  public:
    bool SetText(const std::string& text) override;
    std::string GetText() override;
};

class DesktopShareSheet : public ShareSheet {
  public:
    explicit DesktopShareSheet(XdgUrlOpener& opener) : opener_(opener) {}
    void Share(const std::string& filePath, const std::string& subject,
               const std::string& text) override;
    // What the last share put on the clipboard (when a clipboard was there).
    const std::string& clipboardText() const { return clipboard_; }

  private:
    XdgUrlOpener& opener_;
    std::string clipboard_;
};

// A desktop has no store application: a store address opens the store's web page for it in the
// browser, and the store's web addresses open as they are.
class DesktopAppStore : public AppStore {
  public:
    explicit DesktopAppStore(XdgUrlOpener& opener) : opener_(opener) {}
    std::string ApplicationId() const override { return kApplicationId; }
    bool OpenPage(const std::string& address) override;
    // The web page for a store address: "market://details?id=ID" and "market://search?q=TERMS"
    // (ID and TERMS of letters, digits and . _ : -), an http(s) address as it is, and an empty text
    // for anything else.
    static std::string WebPage(const std::string& address);

  private:
    XdgUrlOpener& opener_;
};

// The machine and the display the window is on.
class SdlDeviceInfo : public DeviceInfo {
  public:
    explicit SdlDeviceInfo(SDL_Window* window) : window_(window) {}
    void SetWindow(SDL_Window* window) { window_ = window; }
    DeviceDescription Describe() const override;

  private:
    SDL_Window* window_;
};

}  // namespace quillow
