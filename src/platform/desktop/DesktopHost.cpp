/*
 * Runs the game in a desktop window: opens the save, window, renderer and services, hands them to
 * the engine, then turns SDL events into game input and draws frames until a quit. Open must
 * succeed before anything else is called, because the event, pause and quit paths use the engine
 * and the videos without testing for them. Each turn of Run or Soak pumps events, steps the game
 * and draws. Every way of quitting ends in Quit, which tells the engine once however often it is
 * called. Pause and mute both stop the one audio device, so the two flags are always combined.
 */
#include "platform/desktop/DesktopHost.h"

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/AssetLocator.h"
#include "platform/Input.h"
#include "platform/desktop/FramePace.h"

namespace quillow {

namespace {

// Mixes the wall clock with SDL's high-resolution counter, so two calls close together, as Open
// makes, still differ. The result is not repeatable.
uint64_t SeedFromTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<uint64_t>(now) ^ SDL_GetPerformanceCounter();
}

// SDL's codes for letters and digits are their ASCII values, so they pass unchanged: SDLK_a gives
// 97. A key without a mapping gives -1, which HandleEvent drops.
int MapKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<int>(key);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<int>(key);
    }
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_F1:
            return Key::F1;
        default:
            return -1;
    }
}

// True when the renderer draws through an OpenGL driver that emulates the GPU on the CPU
// (Mesa's llvmpipe and softpipe, as on machines without a graphics driver).
bool RunsOnSoftwareGl(SDL_Renderer* renderer) {
    // Only the first six letters are compared, so "opengl" and "opengles2" both go on to the
    // driver check. Any other back end has no GL driver to ask and counts as not emulated.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time through SDL, so the program need not link to an OpenGL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    // glGetString gives null when it has no current context; the renderer is then kept as it is.
    if (name == nullptr) {
        return false;
    }
    const std::string text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != std::string::npos ||
           text.find("softpipe") != std::string::npos ||
           text.find("Software Rasterizer") != std::string::npos;
}

}  // namespace

DesktopHost::DesktopHost(DesktopGameOptions options) : options_(std::move(options)) {}

// The order matters: the engine was built on pointers to the services, so it is told to quit and
// destroyed while they still exist. The effects' textures belong to the renderer and must go
// before it, and the renderer goes before its window. Each step tests what it frees, so this also
// works after an Open that stopped half way.
DesktopHost::~DesktopHost() {
    if (engine_) {
        Quit();
        engine_.reset();
    }
    effects_.reset();
    sceneRenderer_.reset();
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    audio_.reset();
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

// Returns nothing on success, or a message for the player at the first step that fails. Later
// steps rely on earlier ones: the lock needs the data folder, the store needs the lock's outcome,
// and the engine needs every service.
std::optional<std::string> DesktopHost::Open() {
    // Before SDL starts, which then leaves these signals to us.
    quitSignals_ = std::make_unique<QuitSignals>();
    if (options_.assetsDir.empty()) {
        std::string error;
        auto found = FindDataDir(&error);
        if (!found) {
            return error;
        }
        assetsDir_ = *found;
    } else {
        assetsDir_ = options_.assetsDir;
    }
    files_ = std::make_unique<DataFolder>(options_.dataDir.empty() ? DataFolder::DefaultRoot()
                                                                   : options_.dataDir);
    if (auto error = files_->Create()) {
        return *error;
    }
    // There are three outcomes: the lock is ours, another game holds it, or it could not be tried
    // at all. Only the last ends the start; the second goes on without saving.
    SaveLock::Attempt hold = SaveLock::TryTake(files_->root());
    if (!hold.lock && !hold.heldElsewhere) {
        return hold.error;
    }
    saveLock_ = std::move(hold.lock);
    SqlitePrefStore::OpenResult opened;
    // Only the holder of the lock prepares the folder and opens the store for writing; without it
    // another game's files would be changed under it.
    if (saveLock_) {
        if (auto error = files_->Prepare()) {
            return *error;
        }
        opened = SqlitePrefStore::Open(files_->root() / "prefs.db");
    } else {
        // Two games on one save would each write their own farm over the other's; this one plays
        // on the save as it finds it and keeps its progress in memory, as a second browser tab
        // does.
        spdlog::warn("{}; this window plays without saving", hold.error);
        opened = SqlitePrefStore::OpenReadOnly(files_->root() / "prefs.db");
        // A store that failed to open is left to the check below, which reports both kinds of
        // opening alike.
        if (opened.store) {
            opened.store->RefuseWrites(SaveFailure::Locked,
                                       "another Quillow is playing on the save in " +
                                           files_->root().string() + ", which alone writes it");
        }
    }
    if (!opened.store) {
        return opened.error;
    }
    store_ = std::move(opened.store);
    // A seed of 0 means "from the time". A fixed seed repeats only this generator; the video
    // player further down is seeded from the time in either case.
    random_.Seed(options_.seed != 0 ? options_.seed : SeedFromTime());

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return std::string("cannot open a window: ") + SDL_GetError() +
               " (is a display available? SDL_VIDEODRIVER=offscreen runs without one)";
    }
    sdlStarted_ = true;
    // SDL falls back on an invisible window when there is no display; playing in it would leave the
    // player looking at nothing, so that is only done when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The variable must name the driver by itself, in any case: "Offscreen" is accepted for
    // offscreen, while an unset variable or another name ends the start with the message below.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                                 std::strcmp(driver, "dummy") == 0);
    if (invisible && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
        return std::string(
            "cannot open a window: no display was found (DISPLAY and WAYLAND_DISPLAY are not set, "
            "or "
            "the display cannot be reached); SDL_VIDEODRIVER=offscreen runs without one");
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first one is
    // made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Touch comes in as touch events; the mouse events SDL makes up from them would double it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The same in the other direction: a mouse press must not arrive as a finger as well.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keeps a zero, negative or tiny requested size from reaching SDL; 0 x 0 becomes 90 x 160.
    const int w = std::max(90, options_.windowWidth);
    const int h = std::max(160, options_.windowHeight);
    window_ = SDL_CreateWindow("Quillow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        return std::string("cannot open a window: ") + SDL_GetError();
    }
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    // Without a display (the offscreen driver) there is no GPU to ask for; draw in software.
    if (invisible) {
        // SDL's software renderer draws into the window's surface, which SDL may otherwise present
        // through the GPU driver; this keeps that path in software too.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (renderer_ != nullptr && RunsOnSoftwareGl(renderer_)) {
        // A GPU emulated on the CPU costs far more memory and time than SDL's own drawing.
        spdlog::debug("the OpenGL driver is a software one; drawing with SDL's software renderer");
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Reached in three cases: no display, no accelerated renderer to be had, or an emulated one
    // just destroyed.
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        return std::string("cannot draw in the window: ") + SDL_GetError();
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        // SDL's software renderer says so too without waiting, so Run measures the present.
        const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        spdlog::debug("renderer {}{}", info.name, vsync ? " with vsync" : "");
    }
    // Making the window and its renderer reports it hidden and shown again (SDL may rebuild the
    // window for the renderer); that is not the player leaving the game.
    SDL_PumpEvents();
    // Flushing removes only what is already queued, hence the pump before it. Left in the queue, a
    // hidden event would pause the game on its first turn.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    sceneRenderer_ = std::make_unique<SceneRenderer>(renderer_, assetsDir_);
    effects_ = std::make_unique<CameraEffects>(renderer_);
    // The icon is optional: a failure to draw it is passed over. SDL keeps its own copy, so the
    // surface can be freed at once.
    if (SDL_Surface* icon = sceneRenderer_->sprites().RasteriseSurface("coin", 64, 64)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    audio_ = std::make_unique<DesktopAudio>();
    audio_->OpenDevice();
    // Made before the three analytics services, which are all built on this one log.
    eventLog_ = std::make_unique<EventLogFile>(*files_, clock_);
    engineAnalytics_ = std::make_unique<LogEngineAnalytics>(*eventLog_);
    // The engine's own service starts with the engine, before any game code runs.
    engineAnalytics_->Initialize();
    socialAnalytics_ = std::make_unique<LogSocialAnalytics>(*eventLog_);
    attributionAnalytics_ = std::make_unique<LogAttributionAnalytics>(*eventLog_);
    notifications_ = std::make_unique<ReminderFile>(*files_, clock_);
    deviceInfo_.SetWindow(window_);
    screenCapture_ = std::make_unique<FunctionScreenCapture>([this] { return CaptureCanvas(); });
    DesktopVideoPlayer::Settings videoSettings;
    if (auto error = DesktopVideoPlayer::LoadSettings(assetsDir_, &videoSettings)) {
        return *error;
    }
    videos_ = std::make_unique<DesktopVideoPlayer>(videoSettings, SeedFromTime());
    CurlRemoteConfig::Settings remoteSettings;
    if (auto error = CurlRemoteConfig::LoadSettings(assetsDir_, &remoteSettings)) {
        return *error;
    }
    // Tests whether an address was given, not whether it has text, so an empty one still replaces
    // the address from the game data.
    if (options_.remoteConfigUrl) {
        remoteSettings.url = *options_.remoteConfigUrl;
    }
    remoteConfig_ =
        std::make_unique<CurlRemoteConfig>(remoteSettings.url, remoteSettings.timeoutSeconds);

    // These are plain pointers to objects the host owns, all set before the engine is built on
    // them. A service replaced or freed later would leave its pointer here stale. The game's
    // request to quit comes back through this same struct, in quitRequested.
    platform_.clock = &clock_;
    platform_.random = &random_;
    platform_.prefs = store_.get();
    platform_.files = files_.get();
    platform_.audio = audio_.get();
    platform_.ads = videos_.get();
    platform_.engineAnalytics = engineAnalytics_.get();
    platform_.socialAnalytics = socialAnalytics_.get();
    platform_.attributionAnalytics = attributionAnalytics_.get();
    platform_.notifications = notifications_.get();
    platform_.shareSheet = &shareSheet_;
    platform_.clipboard = &clipboard_;
    platform_.haptics = &haptics_;
    platform_.urlOpener = &urlOpener_;
    platform_.appStore = &appStore_;
    platform_.deviceInfo = &deviceInfo_;
    platform_.screenCapture = screenCapture_.get();
    platform_.remoteConfig = remoteConfig_.get();
    engine_ = std::make_unique<Engine>(platform_);
    // The held save was found long before this, but the notice needs the engine, so it waits until
    // here.
    if (!saveLock_) {
        engine_->notices().Show("held", kHeldSaveNotice, engine_->time().unscaledTime);
        if (options_.showMessage) {
            options_.showMessage(kHeldSaveNotice);
        } else if (!invisible) {
            // Without a display there is nobody to press its button; the notice and the log say it.
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Quillow", kHeldSaveNotice, window_);
        }
    }
    if (!store_->RecoveredFrom().empty()) {
        // Told once: the damaged file is out of the way, so the next start opens cleanly.
        engine_->notices().Show("recovered",
                                "Your saved game was damaged, so a new farm has started. The old "
                                "save was moved to " +
                                    store_->RecoveredFrom().string(),
                                engine_->time().unscaledTime, kRecoveredNoticeSeconds);
    }
    return std::nullopt;
}

// The game saves during Quit, so only after it does Dirty tell whether progress was lost. Returns
// 0 when nothing is left unsaved, else tells the player why and returns kExitSaveFailed.
int DesktopHost::QuitStatus() {
    Quit();
    if (!store_ || !store_->Dirty()) {
        return 0;
    }
    std::string notice = SaveFailureNotice(store_->LastFailure());
    // A failure without a notice of its own gets the general one, so the message never starts
    // empty.
    if (notice.empty()) {
        notice = SaveFailureNotice(SaveFailure::Other);
    }
    TellPlayer(options_, notice + " (" + store_->LastFailureText() + ")");
    return kExitSaveFailed;
}

// Measured in window units, which mouse events use, whereas Draw measures in the renderer's
// pixels. On a high-density screen a 540 x 960 window may have 1080 x 1920 pixels, so mixing the
// two would put presses in the wrong place.
Letterbox DesktopHost::WindowLetterbox() const {
    int w = options_.windowWidth, h = options_.windowHeight;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &w, &h);
    }
    return Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
}

Vec2 DesktopHost::WindowToCanvas(float x, float y) const {
    return WindowLetterbox().OutputToCanvas({x, y});
}

// Drains the whole queue before looking at the reasons to quit, so input that came before a close
// is still handled. Returns false once the quit has been delivered, and the caller must then stop
// stepping.
bool DesktopHost::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event);
    }
    if (platform_.quitRequested) {
        quitting_ = true;
    }
    // Received is asked on every call, but the signal is logged and acted on only if nothing else
    // has begun the quit.
    if (const int signal = QuitSignals::Received(); signal != 0 && !quitting_) {
        spdlog::info("quitting on signal {} ({})", signal, strsignal(signal));
        quitting_ = true;
    }
    if (quitting_) {
        Quit();
        return false;
    }
    return true;
}

void DesktopHost::HandleEvent(const SDL_Event& event) {
    // The window's own keys work during a video too.
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        // Neither key returns here, so both go on to the video and the game. MapKey has no entry
        // for F11 and drops it, while M also reaches the game as a letter.
        if (event.key.keysym.sym == SDLK_F11) {
            ToggleFullscreen();
        } else if (event.key.keysym.sym == SDLK_m) {
            ToggleMute();
        }
    }
    // A playing video gets events before the game; what it takes never reaches the game's input or
    // the pause handling below.
    if (videos_ != nullptr && videos_->HandleEvent(event, WindowLetterbox())) {
        return;
    }
    Input& input = engine_->input();
    switch (event.type) {
        case SDL_QUIT:
            quitting_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                // Minimising may report both events; SetPaused ignores a repeat, so the game is
                // paused once. The same holds for the three events that resume it.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    // Only sets the flag; PumpEvents delivers the quit after the queue is empty.
                    quitting_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_APP_TERMINATING:
            quitting_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                const Vec2 at{static_cast<float>(event.button.x),
                              static_cast<float>(event.button.y)};
                // A press on the scenery around the canvas is nobody's, and so is its release.
                pressOnScenery_ = !WindowLetterbox().ContainsOutput(at);
                if (!pressOnScenery_) {
                    input.QueuePointerDown(WindowToCanvas(at.x, at.y));
                }
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // The exchange comes last, so only a release of the left mouse button clears the flag.
            // A press that began on the canvas gets its release even if the pointer has since
            // moved off it.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
                !std::exchange(pressOnScenery_, false)) {
                input.QueuePointerUp(WindowToCanvas(static_cast<float>(event.button.x),
                                                    static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                input.QueuePointerMove(WindowToCanvas(static_cast<float>(event.motion.x),
                                                      static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One finger plays; others touching at the same time are ignored.
            const Letterbox box = WindowLetterbox();
            // SDL gives finger positions as fractions of the window: 0.5 across a window 540 wide
            // is 270.
            const Vec2 output{event.tfinger.x * box.outputWidth,
                              event.tfinger.y * box.outputHeight};
            const Vec2 p = box.OutputToCanvas(output);
            // The finger that starts on the canvas is followed by its id until it lifts. A second
            // finger already resting then is not taken over; it must touch again.
            if (event.type == SDL_FINGERDOWN && !fingerDown_ && box.ContainsOutput(output)) {
                fingerDown_ = true;
                finger_ = event.tfinger.fingerId;
                input.QueuePointerDown(p);
            } else if (fingerDown_ && event.tfinger.fingerId == finger_) {
                if (event.type == SDL_FINGERMOTION) {
                    input.QueuePointerMove(p);
                } else if (event.type == SDL_FINGERUP) {
                    fingerDown_ = false;
                    input.QueuePointerUp(p);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) {
                const int key = MapKey(event.key.keysym.sym);
                if (key >= 0) {
                    input.QueueKeyDown(key);
                }
            }
            break;
        default:
            break;
    }
}

// Changes the device only through both flags, as SetPaused does. Muted, then minimised and
// restored, the device stays stopped, since the mute still holds.
void DesktopHost::ToggleMute() {
    muted_ = !muted_;
    audio_->SetDevicePaused(paused_ || muted_);
}

void DesktopHost::ToggleFullscreen() {
    const bool wanted = !fullscreen_;
    if (window_ != nullptr &&
        SDL_SetWindowFullscreen(window_, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        // The flag keeps its old value when SDL refuses, so the next F11 tries the same change
        // again.
        spdlog::warn("full screen: {}", SDL_GetError());
        return;
    }
    fullscreen_ = wanted;
}

// Does nothing when the state is unchanged, or once the quit was delivered, so the engine never
// gets a pause after its quit.
void DesktopHost::SetPaused(bool paused) {
    if (paused == paused_ || quitDelivered_) {
        return;
    }
    paused_ = paused;
    audio_->SetDevicePaused(paused || muted_);
    if (paused) {
        // A reward the video has earned is paid before the game saves for the pause.
        videos_->DeliverPending();
    }
    engine_->ApplicationPause(paused);
}

void DesktopHost::Quit() {
    if (quitDelivered_) {
        return;
    }
    // Set before the calls below, so a second Quit, from QuitStatus or the destructor, returns at
    // once.
    quitDelivered_ = true;
    quitting_ = true;
    // A reward the video has earned is paid before the game saves for the quit.
    videos_->DeliverPending();
    engine_->ApplicationQuit();
}

// Video and game get the same step, held between 0 and kMaxFrameSeconds, so a long stall slows the
// game down instead of making it jump.
void DesktopHost::Step(float seconds) {
    audio_->Update();
    videos_->Advance(std::clamp(seconds, 0.0f, kMaxFrameSeconds));
    engine_->Frame(std::clamp(seconds, 0.0f, kMaxFrameSeconds));
}

void DesktopHost::Draw() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Letterbox box = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
    if (videos_->Draw(*sceneRenderer_, box)) {
        // The video covers the whole window.
    } else if (Scene* scene = engine_->scene()) {
        effects_->Draw(*sceneRenderer_, *scene, engine_->time().unscaledTime, box);
        engine_->gui().RunPass(w, h);
        sceneRenderer_->DrawGui(engine_->gui());
    } else {
        SDL_SetRenderDrawColor(renderer_, 0x2B, 0x4A, 0x2E, 255);
        SDL_RenderClear(renderer_);
    }
    // The present is timed by itself because a wait for the screen's refresh happens inside it;
    // Run passes the time on to PaceFrame.
    const Uint64 presenting = SDL_GetPerformanceCounter();
    SDL_RenderPresent(renderer_);
    presentSeconds_ = static_cast<double>(SDL_GetPerformanceCounter() - presenting) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
}

// Plays until PumpEvents reports the quit, then returns the process exit status. The deadline from
// each frame's pacing is handed to the next one.
int DesktopHost::Run() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // Zero means there is no earlier frame to measure from, so the next step is taken as 1/60 s.
    Uint64 last = 0;
    std::optional<double> deadline;
    while (PumpEvents()) {
        if (paused_) {
            // Nothing to draw while minimised; wake for the next event or after a short while.
            SDL_WaitEventTimeout(nullptr, 100);
            // Without this the whole pause would count as one frame's time, and the old deadline
            // would lie far in the past.
            last = 0;
            deadline.reset();
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const float dt = last == 0 ? 1.0f / 60.0f : static_cast<float>((now - last) / frequency);
        last = now;
        Step(std::min(dt, kMaxFrameSeconds));
        // The game asked to quit during this step, so its frame is neither drawn nor paced.
        if (platform_.quitRequested) {
            continue;  // PumpEvents delivers the quit
        }
        Draw();
        const FramePace pace =
            PaceFrame(deadline, static_cast<double>(SDL_GetPerformanceCounter()) / frequency,
                      presentSeconds_, kTargetFrameSeconds);
        deadline = pace.nextDeadline;
        if (pace.waitSeconds > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(pace.waitSeconds));
        }
    }
    return QuitStatus();
}

// Plays a fixed number of frames with made-up swipes and no pacing sleep, and stops early on a
// quit.
void DesktopHost::Soak(int frames) {
    const Letterbox box = WindowLetterbox();
    // Queues a mouse event through SDL, so it takes the same path as a real one. The positions go
    // from canvas to window units here and back again in HandleEvent.
    auto push = [&](Uint32 type, Vec2 canvas) {
        const Vec2 p = box.CanvasToOutput(canvas);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window_);
            e.motion.x = static_cast<Sint32>(p.x);
            e.motion.y = static_cast<Sint32>(p.y);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(window_);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(p.x);
            e.button.y = static_cast<Sint32>(p.y);
        }
        SDL_PushEvent(&e);
    };
    for (int frame = 0; frame < frames; ++frame) {
        // A swipe of 30 frames along a row of the field every two seconds, a new row each time.
        const int phase = frame % 120;
        // Rows lie 88 apart: frames 0 to 119 use 396, the next 120 use 308, and the tenth row is
        // -396, after which frame 1200 starts again at 396.
        const float row = 396.0f - 88.0f * static_cast<float>((frame / 120) % 10);
        if (phase < 30) {
            // Thirty positions have 29 gaps between them, so dividing by 29 makes phase 0 land on
            // -440 and phase 29 exactly on 440.
            const Vec2 at{-440.0f + 880.0f * static_cast<float>(phase) / 29.0f, row};
            push(phase == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEMOTION, at);
            if (phase == 29) {
                push(SDL_MOUSEBUTTONUP, at);
            }
        }
        if (!PumpEvents()) {
            return;
        }
        // A fixed step, whatever the real time taken, so the game's time after N frames does not
        // depend on the machine's speed.
        Step(1.0f / 60.0f);
        Draw();
        if (frame == 0) {
            // Taken after the first frame is drawn, so a time measured from here leaves out the
            // start and that frame.
            firstSoakFrame_ = std::chrono::steady_clock::now();
        }
    }
}

// Draws the scene and its GUI again, offscreen and at the canvas's size in pixels, so the scenery
// around the canvas is left out, and so is a video. Any failure gives an empty image, not an
// error.
RgbImage DesktopHost::CaptureCanvas() {
    RgbImage image;
    Scene* scene = engine_ ? engine_->scene() : nullptr;
    if (renderer_ == nullptr || scene == nullptr) {
        return image;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Letterbox window = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
    // At least one pixel each way, since SDL cannot create a texture of no size.
    const int cw = std::max(1, static_cast<int>(std::lround(window.canvasPixelWidth())));
    const int ch = std::max(1, static_cast<int>(std::lround(window.canvasPixelHeight())));
    SDL_Texture* target =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_TARGET, cw, ch);
    // A renderer need not offer three-byte targets; the read below converts either format to RGB.
    if (target == nullptr) {
        target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   cw, ch);
    }
    if (target == nullptr || SDL_SetRenderTarget(renderer_, target) != 0) {
        spdlog::warn("cannot capture the screen: {}", SDL_GetError());
        if (target != nullptr) {
            SDL_DestroyTexture(target);
        }
        return image;
    }
    // The effects draw to whichever target is set when they are called, so the texture has to be
    // set first. If the effects are on and the size differs from the window's, they rebuild their
    // own textures now and again at the next window frame.
    effects_->Draw(*sceneRenderer_, *scene, engine_->time().unscaledTime,
                   Letterbox::Fit(static_cast<float>(cw), static_cast<float>(ch)));
    engine_->gui().RunPass(cw, ch);
    sceneRenderer_->DrawGui(engine_->gui());
    image.width = cw;
    image.height = ch;
    // Three bytes a pixel with no padding between rows, matching the pitch passed below: 540 x 960
    // takes 1,555,200 bytes.
    image.pixels.resize(static_cast<size_t>(cw) * ch * 3);
    // Reads from the current target, so it must come before the switch back to the window.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, image.pixels.data(),
                             cw * 3) != 0) {
        spdlog::warn("cannot read the screen back: {}", SDL_GetError());
        image = RgbImage{};
    }
    // Reached after a failed read too: the next frame must go to the window, not to a texture
    // about to be destroyed.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(target);
    return image;
}

}  // namespace quillow
