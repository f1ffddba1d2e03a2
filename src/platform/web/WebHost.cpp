/*
 * Runs the game inside a browser page. Open builds the storage, video player, painter, services
 * and engine in that order and joins them through one Platform record; Start then registers Frame
 * as the browser's loop callback. Events from the page change the paused state or the size at
 * once, while pointer and key input is offered to the video player first and otherwise queued for
 * the engine. Pausing and quitting both settle pending video rewards before the engine is told.
 * Open has to succeed before Start or any input event, because these use the engine and the video
 * player unchecked.
 */
#include "platform/web/WebHost.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/FloatChars.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/web/WebPrefStore.h"

extern "C" {
// src/platform/web/js/host.js
void quillow_page_started();
void quillow_page_failed(const char* message);
}

namespace quillow {

namespace {

// Mixes two clocks: the wall clock's tick count, and the page's running time in microseconds
// (12.345 ms gives 12345).
uint64_t SeedFromTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<uint64_t>(now) ^ static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

}  // namespace

WebHost::WebHost(Options options) : options_(std::move(options)) {}

// An Open that failed early leaves no engine, and then there is nothing to tell about the quit.
// After an earlier quit this call does nothing.
WebHost::~WebHost() {
    if (engine_) {
        Quit();
    }
}

// Each failure returns its text at once and leaves engine_ null, which the destructor, Find and
// Pref all allow for.
std::optional<std::string> WebHost::Open() {
    std::error_code ec;
    if (!std::filesystem::is_directory(options_.assetsDir / "scenes", ec)) {
        return "the game's data is missing from the page (" + options_.assetsDir.string() +
               "/scenes)";
    }
    files_ = std::make_unique<DataFolder>(WebPrefStore::DataFolderRoot());
    if (auto error = files_->Prepare()) {
        return *error;
    }
    auto opened = WebPrefStore::Open();
    if (!opened.store) {
        return opened.error;
    }
    // Read before the move below empties opened.store; the notice itself has to wait until the
    // engine exists.
    const bool saveHeldElsewhere = opened.store->HeldElsewhere();
    store_ = std::move(opened.store);
    random_.Seed(options_.seed != 0 ? options_.seed : SeedFromTime());
    VideoPlayer::Settings videoSettings;
    if (auto error = VideoPlayer::LoadSettings(options_.assetsDir, &videoSettings)) {
        return *error;
    }
    // Seeded from the time even when options_.seed is fixed, so a fixed seed repeats the game's
    // random numbers but not the video player's.
    videos_ = std::make_unique<VideoPlayer>(videoSettings, SeedFromTime());
    painter_ = std::make_unique<WebPainter>(options_.assetsDir);

    // The record borrows plain pointers while this host keeps ownership. Copying the host is
    // deleted, so the addresses of its members stay valid.
    platform_.clock = &clock_;
    platform_.random = &random_;
    platform_.prefs = store_.get();
    platform_.files = files_.get();
    platform_.ads = videos_.get();
    // The share's picture is the canvas as the player sees it.
    screenCapture_ =
        std::make_unique<FunctionScreenCapture>([this] { return painter_->Capture(); });
    platform_.screenCapture = screenCapture_.get();
    services_ = std::make_unique<WebServices>(*files_, clock_);
    if (auto error = services_->Open(options_.assetsDir)) {
        return *error;
    }
    // The services fill their slots before the engine is built from the record.
    services_->Wire(platform_);
    engine_ = std::make_unique<Engine>(platform_);
    if (saveHeldElsewhere) {
        engine_->notices().Show("tab", WebPrefStore::kSecondTabNotice,
                                engine_->time().unscaledTime);
    }
    return std::nullopt;
}

void WebHost::Start() {
    quillow_page_started();
    // A rate of 0 selects requestAnimationFrame, and false lets this call return, so the host must
    // outlive the function that called Start.
    emscripten_set_main_loop_arg([](void* host) { static_cast<WebHost*>(host)->Frame(); }, this, 0,
                                 false);
}

// Uses the same size and fit as the drawing, so pointer positions and Find agree with what is on
// the canvas.
Letterbox WebHost::PageLetterbox() const {
    return Letterbox::Fit(static_cast<float>(width_), static_cast<float>(height_));
}

void WebHost::Frame() {
    const double start = emscripten_get_now();
    // Tested before the pause, so a requested quit is carried out even while the game is paused.
    if (platform_.quitRequested) {
        // A page cannot close itself: the game's quit saves, ends its frames and says so.
        Quit();
        emscripten_cancel_main_loop();
        quillow_page_failed("The game has ended. Reload the page to play again.");
        return;
    }
    // Forgetting the last time makes the first frame after a pause count as 1/60 s. If the browser
    // ran no frame while paused, the clamp below limits the gap instead.
    if (paused_) {
        lastFrameAt_ = -1.0;
        return;
    }
    services_->Update();
    const float dt =
        lastFrameAt_ < 0.0 ? 1.0f / 60.0f : static_cast<float>((start - lastFrameAt_) / 1000.0);
    lastFrameAt_ = start;
    // Video and game advance by the same step, held between 0 and kMaxFrameSeconds: a stall of 2 s
    // counts as a third of a second.
    videos_->Advance(std::clamp(dt, 0.0f, kMaxFrameSeconds));
    engine_->Frame(std::clamp(dt, 0.0f, kMaxFrameSeconds));
    painter_->Draw(engine_->scene(), engine_->time().unscaledTime, &engine_->gui(), videos_.get(),
                   width_, height_);
    const double end = emscripten_get_now();
    // A ring of kStatFrames slots: the frame counted as 240 overwrites slot 0.
    frameMs_[static_cast<size_t>(frames_ % kStatFrames)] = end - start;
    ++frames_;
    if (firstFrameMs_ < 0.0) {
        firstFrameMs_ = end;
    }
}

void WebHost::Pointer(int kind, float x, float y) {
    const Letterbox box = PageLetterbox();
    const Vec2 at = box.OutputToCanvas({x, y});
    // A press on the scenery around the canvas is nobody's, and so is the rest of its stroke.
    if (kind == 0) {
        // Decided only on the press, so a stroke begun on the canvas still counts after it leaves
        // the canvas.
        strokeOnScenery_ = !box.ContainsOutput({x, y});
    }
    if (strokeOnScenery_) {
        if (kind == 2) {
            strokeOnScenery_ = false;
        }
        return;
    }
    // A video takes every pointer event while it shows.
    if (kind == 0   ? videos_->PointerDown(at)
        : kind == 1 ? videos_->PointerMove(at)
                    : videos_->PointerUp(at)) {
        return;
    }
    // Queued rather than acted on, so the game sees input inside its own frame.
    Input& input = engine_->input();
    switch (kind) {
        case 0:
            input.QueuePointerDown(at);
            break;
        case 1:
            input.QueuePointerMove(at);
            break;
        default:
            input.QueuePointerUp(at);
            break;
    }
}

void WebHost::Key(int key) {
    if (videos_->KeyDown(key)) {
        return;
    }
    engine_->input().QueueKeyDown(key);
}

void WebHost::Visibility(bool hidden) {
    SetPaused(hidden);
}

// Repeated reports of the same state are dropped, so the engine hears of each change once. After
// the quit has been delivered nothing more is sent.
void WebHost::SetPaused(bool paused) {
    if (paused == paused_ || quitDelivered_) {
        return;
    }
    paused_ = paused;
    services_->SetPaused(paused);
    if (paused) {
        // A reward the video has earned is paid before the game saves for the pause.
        videos_->DeliverPending();
    }
    engine_->ApplicationPause(paused);
}

void WebHost::PageClosing() {
    Quit();
}

// Reached from a requested quit, the closing page and the destructor. The flag is set before
// anything is delivered, so the first call wins and the engine saves and quits once.
void WebHost::Quit() {
    if (quitDelivered_) {
        return;
    }
    quitDelivered_ = true;
    // A reward the video has earned is paid before the game saves for the quit.
    videos_->DeliverPending();
    engine_->ApplicationQuit();
}

// At least one pixel each way, so the letterbox is never fitted to an empty page.
void WebHost::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

std::optional<std::array<float, 4>> WebHost::Find(const std::string& name) const {
    Scene* scene = engine_ ? engine_->scene() : nullptr;
    GameObject* object = scene != nullptr ? scene->Find(name) : nullptr;
    if (object == nullptr || !object->activeInHierarchy()) {
        return std::nullopt;
    }
    const Affine2 world = object->LocalToWorld();
    const Letterbox box = PageLetterbox();
    // Starts inside out, so the first corner replaces all four. Taking the extremes of the corners
    // gives a turned object its upright bounds: a 100 x 100 square at 45 degrees measures about
    // 141 each way before the letterbox scale.
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const Vec2 corner :
         {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}}) {
        const Vec2 p =
            box.CanvasToOutput(world.Apply({corner.x * object->size.x, corner.y * object->size.y}));
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return std::array<float, 4>{left, top, right - left, bottom - top};
}

std::optional<std::string> WebHost::Pref(const std::string& key) const {
    if (!store_ || !store_->HasKey(key)) {
        return std::nullopt;
    }
    const auto entries = store_->Entries();
    const auto it = entries.find(key);
    if (it == entries.end()) {
        return std::nullopt;
    }
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return value;
            } else if constexpr (std::is_same_v<T, float>) {
                // ToChars marks the end by the pointer it returns, and the string is cut there.
                char text[32];
                return std::string(text, ToChars(text, text + sizeof text, value).ptr);
            } else {
                return std::to_string(value);
            }
        },
        it->second);
}

WebHost::FrameStats WebHost::Stats() const {
    FrameStats stats;
    stats.frames = static_cast<double>(frames_);
    stats.firstFrameMs = firstFrameMs_;
    if (frames_ == 0) {
        return stats;
    }
    // Until the ring is full only its first slots hold times. Their order does not matter to the
    // average or the sort.
    const size_t count = static_cast<size_t>(std::min<int64_t>(frames_, kStatFrames));
    std::vector<double> recent(frameMs_.begin(), frameMs_.begin() + static_cast<long>(count));
    // The newest time is in the slot before the next one to be written: after 241 frames that is
    // slot 0.
    stats.lastMs = frameMs_[static_cast<size_t>((frames_ - 1) % kStatFrames)];
    double sum = 0.0;
    for (const double ms : recent) {
        sum += ms;
    }
    stats.averageMs = sum / static_cast<double>(count);
    std::sort(recent.begin(), recent.end());
    // Nearest rank, counted from 1 and then shifted to an index: 10 times give ceil(9.5) = 10, so
    // index 9; a single time gives index 0.
    stats.p95Ms = recent[std::min(count - 1, static_cast<size_t>(std::ceil(0.95 * count)) - 1)];
    return stats;
}

}  // namespace quillow
