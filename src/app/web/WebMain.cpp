// The game in the browser: builds the web back end, loads the first scene and hands the frames to
// the page. The page (web/index.html) calls the functions below for its events.

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/GameBinding.h"
#include "platform/web/WebHost.h"

extern "C" {
// src/platform/web/js/host.js
void quillow_page_failed(const char* message);
int quillow_page_developer();
}

namespace {

std::unique_ptr<quillow::WebHost> gHost;
std::string gAnswer;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void quillow_pointer(int kind, float x, float y) {
    if (gHost) {
        gHost->Pointer(kind, x, y);
    }
}

EMSCRIPTEN_KEEPALIVE void quillow_key(int key) {
    if (gHost) {
        gHost->Key(key);
    }
}

EMSCRIPTEN_KEEPALIVE void quillow_visibility(int hidden) {
    if (gHost) {
        gHost->Visibility(hidden != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void quillow_page_closing() {
    if (gHost) {
        gHost->PageClosing();
    }
}

EMSCRIPTEN_KEEPALIVE void quillow_resize(int width, int height) {
    if (gHost) {
        gHost->Resize(width, height);
    }
}

// For tools that look at the page: loads a scene by name ("Factory1"), as the game's world
// switch does.
EMSCRIPTEN_KEEPALIVE void quillow_test_load_scene(const char* name) {
    if (gHost) {
        gHost->engine().LoadScene(name);
    }
}

// For tools that look at the page: shows the built-in rewarded video as the game's request would.
EMSCRIPTEN_KEEPALIVE void quillow_test_show_video() {
    if (gHost) {
        gHost->videos().ShowRewardedVideo();
    }
}

// For tools that look at the page: 0 when no video shows, 1 while one plays, 2 once it has earned
// its reward and waits for its close control.
EMSCRIPTEN_KEEPALIVE int quillow_test_video() {
    if (!gHost || !gHost->videos().showing()) {
        return 0;
    }
    return gHost->videos().ended() ? 2 : 1;
}

// "x y w h" in backing pixels, or "" when the object is not shown.
EMSCRIPTEN_KEEPALIVE const char* quillow_find(const char* name) {
    gAnswer.clear();
    if (gHost) {
        if (const auto rect = gHost->Find(name)) {
            gAnswer = std::to_string((*rect)[0]) + " " + std::to_string((*rect)[1]) + " " +
                      std::to_string((*rect)[2]) + " " + std::to_string((*rect)[3]);
        }
    }
    return gAnswer.c_str();
}

// The stored value as text; *found is 0 when the save has no such key.
EMSCRIPTEN_KEEPALIVE const char* quillow_pref(const char* key, int* found) {
    gAnswer.clear();
    *found = 0;
    if (gHost) {
        if (auto value = gHost->Pref(key)) {
            gAnswer = std::move(*value);
            *found = 1;
        }
    }
    return gAnswer.c_str();
}

// frames, first frame (ms since navigation), last, average and 95th percentile frame work in ms.
EMSCRIPTEN_KEEPALIVE const double* quillow_stats() {
    static double values[5];
    if (gHost) {
        const auto stats = gHost->Stats();
        values[0] = stats.frames;
        values[1] = stats.firstFrameMs;
        values[2] = stats.lastMs;
        values[3] = stats.averageMs;
        values[4] = stats.p95Ms;
    }
    return values;
}

}  // extern "C"

int main() {
    spdlog::set_level(spdlog::level::info);
    try {
        const quillow::GameBinding game = quillow::QuillowGame(
            "/data", quillow_page_developer() != 0 ? quillow::DeveloperTools::Included
                                                   : quillow::DeveloperTools::LeftOut);
        gHost = std::make_unique<quillow::WebHost>(quillow::WebHost::Options{});
        if (auto error = gHost->Open()) {
            quillow_page_failed(("The game cannot start: " + *error).c_str());
            return 1;
        }
        if (game.resetStatics) {
            game.resetStatics();
        }
        game.registerScenes(gHost->engine());
        gHost->engine().LoadScene(game.firstScene);
        gHost->Start();
    } catch (const std::exception& e) {
        quillow_page_failed((std::string("The game stopped: ") + e.what()).c_str());
        return 1;
    }
    return 0;
}
