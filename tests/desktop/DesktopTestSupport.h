/*
 * Gives the desktop tests a data folder, a scratch folder tied to an object's lifetime, and a way
 * to read an image file back as pixels. A test saves a PNG under a TempDir, loads it into a
 * Picture and checks ok() before it reads any pixel. Near then compares a colour channel by
 * channel.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace quillow::testing {

inline std::filesystem::path AssetsDir() {
    return std::filesystem::path(QUILLOW_TESTS_DIR).parent_path() / "data";
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillow-desktop-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // With an error code, remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A decoded picture with pixel access (RGBA).
class Picture {
  public:
    explicit Picture(const std::filesystem::path& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            // RGBA32 fixes the bytes in memory as R, G, B, A on any machine, the order At reads.
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    SDL_Color At(int x, int y) const {
        // Rows lie pitch bytes apart, which can be more than width * 4.
        const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

inline bool Near(SDL_Color c, int r, int g, int b, int tolerance = 24) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}

}  // namespace quillow::testing
