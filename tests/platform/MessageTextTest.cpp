/*
 * Checks how untrusted-looking text is made printable for messages: quoted, escaped byte by byte
 * where needed, and shortened when long.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/MessageText.h"

namespace quillow {
namespace {

TEST(MessageTextTest, ValuesAreQuotedWithEveryControlCharacterEscaped) {
    const struct {
        // A std::string with an explicit length can hold a null byte, which would end a plain
        // literal.
        std::string text;
        const char* shown;
    } cases[] = {
        {"Cell0", "\"Cell0\""},
        {std::string("a\0b", 3), "\"a\\0b\""},
        {"\x1b[2J\x1b]0;title\x07", "\"\\x1B[2J\\x1B]0;title\\x07\""},
        {"two\nlines\r\tand \"quotes\" \\", "\"two\\nlines\\r\\tand \\\"quotes\\\" \\\\\""},
        {"\x7f", "\"\\x7F\""},
        // UTF-8 stays readable; broken sequences, overlong forms and the C1 controls do not.
        {"ünïcødé ✓ 金", "\"ünïcødé ✓ 金\""},
        {"\xff\xfe", "\"\\xFF\\xFE\""},
        {"\xc0\xaf", "\"\\xC0\\xAF\""},
        {"\xc2\x9b"
         "2J",
         "\"\\xC2\\x9B2J\""},
        {"\xe2\x9c", "\"\\xE2\\x9C\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quoted(c.text), c.shown) << Escaped(c.text);
    }
    // Without surrounding quotes a double quote needs no escape and stays as it is; the newline
    // still becomes a backslash and an n.
    EXPECT_EQ(Escaped("a\"b\nc"), "a\"b\\nc");
}

TEST(MessageTextTest, ALongValueIsCutWithItsWholeLengthGiven) {
    const std::string huge(10 * 1024 * 1024, 'x');
    const std::string shown = Quoted(huge);
    EXPECT_EQ(shown, "\"" + std::string(kMessageValueLimit, 'x') + "\"... (10485760 bytes in all)");
    // A value of exactly the limit is shown whole, without the length note.
    EXPECT_EQ(Quoted(std::string(kMessageValueLimit, 'y')),
              "\"" + std::string(kMessageValueLimit, 'y') + "\"");
    // A cut never splits a character.
    std::string wide;
    for (size_t i = 0; i < kMessageValueLimit; ++i) {
        wide += "✓";
    }
    // Each check mark takes three bytes. The fourth starts at byte 9, inside the limit of 10, and
    // is finished, so 12 bytes are shown.
    const std::string cut = Quoted(wide, 10);
    EXPECT_EQ(cut, "\"✓✓✓✓\"... (" + std::to_string(wide.size()) + " bytes in all)");
}

}  // namespace
}  // namespace quillow
