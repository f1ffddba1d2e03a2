#pragma once

#include <utility>
#include <vector>

#include "platform/Random.h"

namespace quillow {

// Shuffles of the booster rotation.
class Mixing {
  public:
    // Fisher-Yates in place: every order equally likely; 0 or 1 elements stay as they are. The
    // generator is seeded from `source` (the platform's, seeded from the clock on the desktop and
    // by the run's seed headless), so a scripted run repeats its rotation exactly.
    template <typename T>
    static void Shuffle(std::vector<T>& list, Random& source) {
        Random rng(source.Next());
        int k = static_cast<int>(list.size());
        while (k > 1) {
            const int j = rng.Range(0, k);
            --k;
            std::swap(list[static_cast<size_t>(j)], list[static_cast<size_t>(k)]);
        }
    }
};

}  // namespace quillow
