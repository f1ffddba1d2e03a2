#pragma once

namespace quillow {

// True in the sanitizer build, where the game runs several times slower than in release.
#ifdef QUILLOW_SANITIZED
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace quillow
