#include "platform/JsonDepth.h"

#include <gtest/gtest.h>

#include <string>

namespace quillow {
namespace {

std::string Arrays(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonDepthTest, CountsTheBracketsOfArraysAndObjectsOutsideStrings) {
    const struct {
        std::string text;
        bool tooDeep;
    } cases[] = {
        {"", false},
        {"{}", false},
        {Arrays(64), false},
        {Arrays(65), true},
        {"{\"a\":" + Arrays(63) + "}", false},
        {"{\"a\":" + Arrays(64) + "}", true},
        // Siblings do not add up: only the nesting counts.
        {"[" + Arrays(60) + "," + Arrays(60) + "," + Arrays(63) + "]", false},
        {"[{\"a\":[{\"b\":" + Arrays(60) + "}]}]", false},
        {"[{\"a\":[{\"b\":" + Arrays(61) + "}]}]", true},
        // Brackets in strings are text, also after an escaped quote or backslash.
        {"[\"" + std::string(100, '[') + "\"]", false},
        {"[\"\\\"" + std::string(100, '{') + "\"]", false},
        {"[\"\\\\\"," + Arrays(64) + "]", true},
        // Not JSON at all: left to the parser, but never counted past the limit.
        {std::string(100, ']') + Arrays(64), false},
        {std::string(100'000, '['), true},
        {"\"" + std::string(100'000, '['), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonNestsTooDeep(c.text), c.tooDeep) << c.text.substr(0, 120);
    }
}

}  // namespace
}  // namespace quillow
