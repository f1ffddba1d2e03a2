#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace quillow {

// Turned and mirrored copies of textures, made once and then copied straight, so that a figure
// rocking a few degrees or a turning sail costs what an upright picture costs: SDL's software
// renderer otherwise rotates the whole picture again on every copy, which was half of a frame's
// drawing. Angles are kept to the nearest half degree (a fraction of a pixel at the edge of any
// picture we draw). Copies unused for two seconds, and the least recently used beyond the byte
// budget, are freed. The textures belong to the renderer given at construction: destroy this
// cache before it.
class TurnedCopies {
  public:
    struct Copy {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    TurnedCopies(SDL_Renderer* renderer, size_t byteBudget)
        : renderer_(renderer), budget_(byteBudget) {}
    ~TurnedCopies();
    TurnedCopies(const TurnedCopies&) = delete;
    TurnedCopies& operator=(const TurnedCopies&) = delete;

    // Part `src` (null: all) of `texture` at `width` x `height` pixels, turned by `degrees`
    // clockwise about its centre and mirrored left to right when `flip`; the copy is as large as
    // the turned picture's bounds and is to be drawn centred where the picture would be. Null
    // when the renderer cannot make one (the caller then rotates as it draws).
    const Copy* Get(SDL_Texture* texture, const SDL_Rect* src, int width, int height,
                    double degrees, bool flip);
    // Frees what has not been used for a while; call once a frame.
    void EndFrame();

    size_t bytes() const { return bytes_; }
    int64_t made() const { return made_; }

  private:
    struct Key {
        uint64_t source;
        int srcX, srcY, srcW, srcH;
        int width, height;
        int halfDegrees;
        bool flip;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Copy copy;
        int64_t lastUsed = 0;
    };

    // A number that names this texture for as long as it lives: a freed texture's address may
    // come back for a different picture, but the new one starts without our number.
    uint64_t Identity(SDL_Texture* texture);
    void Drop(std::unordered_map<Key, Entry, KeyHash>::iterator it);

    SDL_Renderer* renderer_;
    size_t budget_;
    size_t bytes_ = 0;
    int64_t frame_ = 0;
    int64_t made_ = 0;
    uint64_t nextIdentity_ = 1;
    std::unordered_map<Key, Entry, KeyHash> copies_;
};

}  // namespace quillow
