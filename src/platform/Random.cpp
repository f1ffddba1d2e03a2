/*
 * Generates repeatable pseudo-random numbers from four 64-bit words of state. Seed fills them
 * through SplitMix, and both Range overloads draw from Next, so the order of calls decides what
 * each one gets.
 */
#include "platform/Random.h"

namespace quillow {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    // k must be 1 to 63, since 0 would shift by 64, which is undefined.
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    for (auto& s : s_) {
        s = SplitMix(seed);
    }
}

// xoshiro256** : small, fast and the same on every machine.
uint64_t Random::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int a, int b) {
    if (b <= a) {
        return a;
    }
    // Widened first, because b - a can overflow an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    // For a span of 10 the limit ends in 610, a multiple of 10, and the six values from there up
    // are drawn again.
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(r % span));
}

float Random::Range(float a, float b) {
    const uint32_t bits = static_cast<uint32_t>(Next() >> 40);  // 24 bits
    // The largest 24-bit value divides to exactly 1, so b is reachable.
    const float u = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return a + (b - a) * u;
}

}  // namespace quillow
