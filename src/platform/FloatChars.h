#pragma once

#include <charconv>
#include <system_error>

namespace quillow {

// std::to_chars and std::from_chars for floating-point numbers, with the standard's results. The
// browser build's standard library (libc++ 14) has them for integers only; there the fallbacks
// below do the same through the C library. The fallbacks are built everywhere so that the tests
// can hold them to the standard functions.
namespace float_chars {

std::to_chars_result ToCharsFallback(char* first, char* last, double value);
std::to_chars_result ToCharsFallback(char* first, char* last, float value);
std::to_chars_result ToCharsFallback(char* first, char* last, double value,
                                     std::chars_format format);
std::to_chars_result ToCharsFallback(char* first, char* last, double value,
                                     std::chars_format format, int precision);
std::from_chars_result FromCharsFallback(const char* first, const char* last, double& value,
                                         std::chars_format format = std::chars_format::general);
std::from_chars_result FromCharsFallback(const char* first, const char* last, long double& value,
                                         std::chars_format format = std::chars_format::general);

}  // namespace float_chars

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && !defined(_LIBCPP_VERSION))
#define QUILLOW_STD_FLOAT_CHARS 1
#endif

template <typename T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#ifdef QUILLOW_STD_FLOAT_CHARS
    return std::to_chars(first, last, value);
#else
    return float_chars::ToCharsFallback(first, last, value);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value,
                                    std::chars_format format) {
#ifdef QUILLOW_STD_FLOAT_CHARS
    return std::to_chars(first, last, value, format);
#else
    return float_chars::ToCharsFallback(first, last, value, format);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                                    int precision) {
#ifdef QUILLOW_STD_FLOAT_CHARS
    return std::to_chars(first, last, value, format, precision);
#else
    return float_chars::ToCharsFallback(first, last, value, format, precision);
#endif
}

template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value,
                                 std::chars_format format = std::chars_format::general) {
#ifdef QUILLOW_STD_FLOAT_CHARS
    return std::from_chars(first, last, value, format);
#else
    return float_chars::FromCharsFallback(first, last, value, format);
#endif
}

}  // namespace quillow
