/*
 * Finds the enumeration value for a sound name by scanning the name table, ignoring letter case.
 * The position in the table becomes the value, so both must keep the same order; an unknown name
 * gives an empty result.
 */
#include "services/Sounds.h"

#include <cctype>

namespace quillow {

std::optional<Sounds> ParseSounds(std::string_view name) {
    for (int i = 0; i < kSoundsCount; ++i) {
        const std::string_view candidate = kSoundsNames[static_cast<size_t>(i)];
        if (candidate.size() != name.size()) {
            continue;
        }
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k) {
            // tolower is undefined for negative values other than EOF, hence the casts.
            same = std::tolower(static_cast<unsigned char>(candidate[k])) ==
                   std::tolower(static_cast<unsigned char>(name[k]));
        }
        if (same) {
            return static_cast<Sounds>(i);
        }
    }
    return std::nullopt;
}

}  // namespace quillow
