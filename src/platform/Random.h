#pragma once

#include <cstdint>

namespace quillow {

// The pseudo-random source: uniform integers in [a, b) and reals in [a, b]; seedable so that a
// scripted run repeats exactly.
class Random {
  public:
    explicit Random(uint64_t seed = 0x51ab1e5eedull) { Seed(seed); }
    void Seed(uint64_t seed);
    // Uniform in [a, b); returns a when b <= a.
    int Range(int a, int b);
    // Uniform in [a, b], both ends included.
    float Range(float a, float b);
    // Uniform in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    uint64_t Next();

  private:
    uint64_t s_[4];
};

}  // namespace quillow
