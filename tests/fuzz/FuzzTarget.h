#pragma once

#include <cstddef>
#include <cstdint>

// The one entry point every fuzz target defines: libFuzzer calls it with generated inputs, and
// the replay program with each file of the target's corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace quillow::fuzz {

// Sends log lines nowhere, but still formats those of warning level and above, so that the code
// that writes them runs on every input as it does in the game.
void QuietLogs();

}  // namespace quillow::fuzz
