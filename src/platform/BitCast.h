#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace quillow {

// std::bit_cast where the standard library has it; the browser build's (libc++ 14) does not yet,
// and there the bytes are copied, which compilers turn into the same single move.
template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To BitCast(const From& from)
noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
#endif
}

}  // namespace quillow
