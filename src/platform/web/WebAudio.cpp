/*
 * Feeds the page's audio output from the software mixer and brings the synthesised clips into it.
 * The first Tick() asks the page for a worker, whose clips arrive through Stage() and then
 * AddStaged(). SynthesisEnded() either marks the output ready or creates the fallback that later
 * ticks work through. The exported C functions find the object through gAudio and return null or
 * zero, or do nothing, while there is none.
 */
#include "platform/web/WebAudio.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

extern "C" {
// src/platform/web/js/audio.js
void quillow_audio_open(int sampleRate);
int quillow_audio_synthesise(int sampleRate);
void quillow_audio_set_paused(int paused);
void quillow_audio_close();
}

namespace quillow {

namespace {

// The page calls back into the one audio output it was opened for.
WebAudio* gAudio = nullptr;

}  // namespace

WebAudio::WebAudio() : MixerOutput(kSampleRate) {
    // Set before the page opens its output, so a callback from then on finds this object.
    gAudio = this;
    quillow_audio_open(kSampleRate);
}

WebAudio::~WebAudio() {
    quillow_audio_close();
    // A WebAudio made later may have taken over gAudio; destroying this one must not cut that one
    // off.
    if (gAudio == this) {
        gAudio = nullptr;
    }
}

void WebAudio::Tick() {
    if (!started_) {
        started_ = true;
        // Zero means no worker runs. The fallback is then created in this tick, but renders its
        // first clip in the next one.
        if (quillow_audio_synthesise(mixer().SampleRate()) == 0) {
            SynthesisEnded(false);
        }
    } else if (fallback_) {
        // One clip a frame, effects first, then the music: each is a few frames' work at most.
        bool rendered = false;
        for (std::string_view name : SoundSynth::ClipNames()) {
            // Clips the worker delivered before it failed already have an id and are skipped.
            if (mixer().ClipId(name) < 0) {
                mixer().AddClip(name, fallback_->Render(name));
                rendered = true;
                break;
            }
        }
        if (!rendered) {
            mixer().AddClip(kMusicClip, fallback_->RenderMusic());
            fallback_.reset();
            SetReady();
        }
    }
    Update();
}

void WebAudio::SetPaused(bool paused) {
    quillow_audio_set_paused(paused ? 1 : 0);
}

float* WebAudio::Stage(int count) {
    // The page writes into this buffer, so its pointer holds only until the next Stage() or
    // AddStaged(). A negative count gives an empty buffer.
    staged_.assign(static_cast<size_t>(std::max(0, count)), 0.0f);
    return staged_.data();
}

void WebAudio::AddStaged(const std::string& name) {
    mixer().AddClip(name, std::move(staged_));
    // A moved-from vector has no guaranteed content; clearing makes it empty for certain.
    staged_.clear();
}

void WebAudio::SynthesisEnded(bool ok) {
    if (ok) {
        SetReady();
        return;
    }
    // A failure reported after the clips are complete, or a second one, must not start the
    // synthesis again.
    if (!ready() && !fallback_) {
        spdlog::info("sound: no worker to synthesise the clips; they are made between frames");
        fallback_ = std::make_unique<SoundSynth>(mixer().SampleRate());
    }
}

const float* WebAudio::Mix(int frames) {
    // Two floats a frame: 128 frames need 256. The next call reuses the buffer, so the page must
    // read it before then.
    mixed_.resize(2 * static_cast<size_t>(std::max(0, frames)));
    mixer().Mix(mixed_.data(), std::max(0, frames));
    return mixed_.data();
}

}  // namespace quillow

extern "C" {

EMSCRIPTEN_KEEPALIVE float* quillow_audio_stage(int count) {
    return quillow::gAudio != nullptr ? quillow::gAudio->Stage(count) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void quillow_audio_add_staged(const char* name) {
    if (quillow::gAudio != nullptr) {
        quillow::gAudio->AddStaged(name);
    }
}

EMSCRIPTEN_KEEPALIVE void quillow_audio_synthesis_ended(int ok) {
    if (quillow::gAudio != nullptr) {
        quillow::gAudio->SynthesisEnded(ok != 0);
    }
}

EMSCRIPTEN_KEEPALIVE const float* quillow_audio_mix(int frames) {
    return quillow::gAudio != nullptr ? quillow::gAudio->Mix(frames) : nullptr;
}

// For the page's test hook: how many clips are in, and whether all are.
EMSCRIPTEN_KEEPALIVE int quillow_audio_clips() {
    if (quillow::gAudio == nullptr) {
        return 0;
    }
    int count = quillow::gAudio->mixer().ClipId(quillow::MixerOutput::kMusicClip) >= 0 ? 1 : 0;
    for (std::string_view name : quillow::SoundSynth::ClipNames()) {
        count += quillow::gAudio->mixer().ClipId(name) >= 0 ? 1 : 0;
    }
    // The sign carries readiness: -5 means five clips are in but the output is not ready yet, 5
    // that it is.
    return quillow::gAudio->ready() ? count : -count;
}

}  // extern "C"
