// The page's sound synthesis, run in a worker beside the game (src/platform/web/js/audio.js):
// renders every effect and then the music at the rate given after "#" in the worker's address,
// posting each clip to the page as it is done, then a last message that all are.

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/audio/MixerOutput.h"
#include "platform/audio/SoundSynth.h"

EM_JS(int, quillow_synth_rate, (), {
    var rate = Number((self.location.hash || "").slice(1));
    return rate >= 8000 && rate <= 192000 ? rate : 44100;
});

EM_JS(void, quillow_synth_post, (const char* name, const float* samples, int count), {
    var copy = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
    postMessage({name : UTF8ToString(name), samples : copy}, [copy.buffer]);
});

EM_JS(void, quillow_synth_done, (), { postMessage({done : true}); });

int main() {
    const quillow::SoundSynth synth(quillow_synth_rate());
    for (std::string_view name : quillow::SoundSynth::ClipNames()) {
        const std::vector<float> samples = synth.Render(name);
        quillow_synth_post(std::string(name).c_str(), samples.data(),
                           static_cast<int>(samples.size()));
    }
    const std::vector<float> music = synth.RenderMusic();
    quillow_synth_post(quillow::MixerOutput::kMusicClip, music.data(),
                       static_cast<int>(music.size()));
    quillow_synth_done();
    return 0;
}
