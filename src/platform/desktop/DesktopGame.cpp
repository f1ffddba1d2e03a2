/*
 * Runs the desktop game from start to exit status, and draws single scenes into pictures without a
 * window. RunDesktopGame opens a DesktopHost, lets the caller's setup load a scene into its
 * engine, then either plays until the quit or soaks for a given number of frames and prints
 * figures. The picture path goes from DrawScene, which renders into an SDL surface in memory,
 * through RenderSceneToImage, which packs the rows, to RenderSceneToPng, which encodes and writes
 * them. Failures come back as a null, empty or false result with a message, or as a non-zero
 * status.
 */
#include "platform/desktop/DesktopGame.h"

#include <SDL.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/AssetLocator.h"
#include "platform/Engine.h"
#include "platform/SafeFile.h"
#include "platform/desktop/CameraEffects.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SceneRenderer.h"

namespace quillow {

namespace {

// Bounds the memory one picture can take: at 8192 x 8192 the 32-bit surface alone is 8192 * 8192 *
// 4 bytes, or 256 MiB.
constexpr int kMaxShotSide = 8192;

// The peak resident memory of this process, in kB, from /proc (0 when unknown).
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // The label is 6 characters long; strtol skips the blanks after it and stops at the
            // unit, so a line ending in 20480 kB gives 20480.
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// Milliseconds from the start of this process (as the kernel counts it, to a hundredth of a
// second) to `at`.
long MillisecondsSinceProcessStart(std::chrono::steady_clock::time_point at) {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in brackets and may itself hold spaces or brackets, so counting
    // starts after the last closing one.
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(paren + 2));
    std::string field;
    // Field 22, the start time in clock ticks since boot, is the 20th after the name.
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    timespec boot{};
    if (!fields || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) {
        return -1;
    }
    // Start and now are both counted from boot. With 100 ticks a second, a start at tick 50000 is
    // 500 s; if the boot clock now says 502 s and `at` was 1.2 s ago, the result is (502 - 1.2 -
    // 500) * 1000 = 800 ms.
    const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowSeconds = static_cast<double>(boot.tv_sec) + boot.tv_nsec * 1e-9;
    const double sinceAt =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
    return std::lround((nowSeconds - sinceAt - startSeconds) * 1000.0);
}

}  // namespace

void TellPlayer(const DesktopGameOptions& options, const std::string& message) {
    std::fprintf(stderr, "quillow: %s\n", message.c_str());
    if (options.showMessage) {
        options.showMessage(message);
        return;
    }
    // Without a display there is nowhere to show it; standard error has it already.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quillow", message.c_str(), nullptr);
}

int RunDesktopGame(const DesktopGameOptions& options, const std::function<void(Engine&)>& setup) {
    int soakFrames = 0;
    if (const char* soak = std::getenv("QUILLOW_SOAK_FRAMES"); soak != nullptr && soak[0] != '\0') {
        // atoi gives 0 for text that does not start with a number, so "abc" is refused along with
        // 0 and -5.
        soakFrames = std::atoi(soak);
        if (soakFrames <= 0) {
            std::fprintf(
                stderr,
                "quillow: QUILLOW_SOAK_FRAMES must be a positive number of frames, not \"%s\"\n",
                soak);
            return 2;
        }
    }
    // Held by pointer so that the soak branch can destroy the host early and time it; on the other
    // paths it is destroyed on return.
    auto owned = std::make_unique<DesktopHost>(options);
    DesktopHost& host = *owned;
    if (auto error = host.Open()) {
        TellPlayer(options, "The game cannot start: " + *error);
        return 1;
    }
    try {
        // An exception from setup or from play ends in the handler below, as a message and status
        // 1.
        setup(host.engine());
        if (host.engine().scene() == nullptr) {
            TellPlayer(options, "The game cannot start: no scene was loaded");
            return 1;
        }
        if (soakFrames > 0) {
            host.Soak(soakFrames);
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(SDL_GetRenderer(host.window()), &w, &h);
            std::fprintf(
                stderr, "soak: %d frames, VmHWM %ld kB, sprite textures %zu kB, drawing at %dx%d\n",
                soakFrames, PeakResidentKb(), host.renderer().sprites().textureBytes() / 1024, w,
                h);
            // For bench/: how long the start took to the first frame, and the quit.
            const long firstFrame = MillisecondsSinceProcessStart(host.firstSoakFrame());
            const auto quitStart = std::chrono::steady_clock::now();
            // Ends the life of `host` as well, which refers to the same object, so the first
            // frame's time was read above.
            owned.reset();
            const auto quit = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - quitStart);
            std::fprintf(stderr,
                         "timing: first frame %ld ms after the process started, quit %ld ms\n",
                         firstFrame, static_cast<long>(quit.count()));
            return 0;
        }
        return host.Run();
    } catch (const std::exception& e) {
        TellPlayer(options, std::string("The game stopped: ") + e.what());
        return 1;
    }
}

namespace {

// Draws the scene with SDL's software renderer into a new opaque RGB24 surface (null with *error
// set on failure); the caller frees it.
SDL_Surface* DrawScene(Engine& engine, const std::filesystem::path& assetsDir, int width,
                       int height, std::string* error) {
    // Returns null so that each failing step can report and leave in one statement; `error` may be
    // null when the caller wants no text.
    auto fail = [&](const std::string& message) -> SDL_Surface* {
        if (error != nullptr) {
            *error = message;
        }
        return nullptr;
    };
    if (width < 1 || height < 1 || width > kMaxShotSide || height > kMaxShotSide) {
        return fail("the picture size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not between 1x1 and " + std::to_string(kMaxShotSide) + "x" +
                    std::to_string(kMaxShotSide));
    }
    Scene* scene = engine.scene();
    if (scene == nullptr) {
        return fail("no scene is loaded, so there is nothing to draw");
    }
    std::filesystem::path assets = assetsDir;
    if (assets.empty()) {
        std::string message;
        auto found = FindDataDir(&message);
        if (!found) {
            return fail(message);
        }
        assets = *found;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return fail(std::string("cannot make a picture of that size: ") + SDL_GetError());
    }
    // Draws straight into `surface`, which must therefore outlive the renderer.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        SDL_FreeSurface(surface);
        return fail(std::string("cannot draw into a picture: ") + SDL_GetError());
    }
    {
        // The inner block ends the drawer and the effects before the renderer they draw with is
        // destroyed.
        SceneRenderer drawer(renderer, assets);
        CameraEffects effects(renderer);
        effects.Draw(drawer, *scene, engine.time().unscaledTime,
                     Letterbox::Fit(static_cast<float>(width), static_cast<float>(height)));
        engine.gui().RunPass(width, height);
        drawer.DrawGui(engine.gui());
        // SDL may hold drawing commands back in a batch; without the flush the surface could be
        // read before they are carried out.
        SDL_RenderFlush(renderer);
    }
    SDL_DestroyRenderer(renderer);
    // The picture is opaque: the canvas and its bars cover every pixel.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(surface);
    if (opaque == nullptr) {
        return fail(std::string("cannot convert the picture: ") + SDL_GetError());
    }
    return opaque;
}

}  // namespace

bool RenderSceneToPng(Engine& engine, const std::filesystem::path& assetsDir, int width, int height,
                      const std::filesystem::path& out, std::string* error) {
    const std::optional<RgbImage> picture =
        RenderSceneToImage(engine, assetsDir, width, height, error);
    if (!picture) {
        // *error already holds the reason from RenderSceneToImage, so it is left alone.
        return false;
    }
    // Encoded whole in memory, then written with every write and the close checked, so a full
    // disk leaves no cut-off picture under the name.
    const std::string png = EncodePng(*picture);
    if (png.empty()) {
        if (error != nullptr) {
            *error = "cannot encode the picture";
        }
        return false;
    }
    return WriteFileAtomically(out, png, error);
}

std::optional<RgbImage> RenderSceneToImage(Engine& engine, const std::filesystem::path& assetsDir,
                                           int width, int height, std::string* error) {
    SDL_Surface* picture = DrawScene(engine, assetsDir, width, height, error);
    if (picture == nullptr) {
        return std::nullopt;
    }
    RgbImage image;
    image.width = picture->w;
    image.height = picture->h;
    image.pixels.resize(static_cast<size_t>(picture->w) * picture->h * 3);
    const auto* rows = static_cast<const uint8_t*>(picture->pixels);
    const size_t rowBytes = static_cast<size_t>(picture->w) * 3;
    for (int y = 0; y < picture->h; ++y) {
        // SDL may pad a row, so the pitch can exceed the bytes in use: a row of 541 pixels holds
        // 1623 bytes while its pitch is 1624. Copying row by row leaves the padding out, so the
        // image is tightly packed.
        std::copy_n(rows + static_cast<size_t>(y) * picture->pitch, rowBytes,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
    }
    SDL_FreeSurface(picture);
    return image;
}

}  // namespace quillow
