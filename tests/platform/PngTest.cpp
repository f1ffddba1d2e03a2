/*
 * Tests EncodePng and DecodePng as the rest of the game sees them: a round trip, other pixel
 * layouts, damaged input and an oversized header. Pattern supplies known pixels, and Written has
 * libpng produce files that EncodePng is not asked for here.
 */
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace quillow {
namespace {

// The three channels follow different formulas, so swapped channels or shifted rows show up.
// Values wrap at 256: row 20 gives 260 for green, stored as 4.
RgbImage Pattern(int width, int height) {
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(static_cast<uint8_t>(x * 7 + y));
            image.pixels.push_back(static_cast<uint8_t>(y * 13));
            image.pixels.push_back(static_cast<uint8_t>((x ^ y) * 3));
        }
    }
    return image;
}

// A PNG of another layout written by the library itself, as another program would save one.
std::string Written(const std::vector<uint8_t>& pixels, int width, int height, uint32_t format) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    png_alloc_size_t size = 0;
    // The first call only measures; the second writes into a buffer of that size and sets size to
    // what it used. A row stride of 0 means rows without gaps.
    EXPECT_NE(png_image_write_get_memory_size(png, size, 0, pixels.data(), 0, nullptr), 0);
    std::string out(size, '\0');
    EXPECT_NE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr), 0);
    out.resize(size);
    return out;
}

TEST(PngTest, APictureComesBackPixelForPixel) {
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {270, 480}}) {
        const RgbImage image = Pattern(w, h);
        const auto back = DecodePng(EncodePng(image));
        ASSERT_TRUE(back.has_value()) << w << "x" << h;
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        EXPECT_EQ(back->pixels, image.pixels);
    }
}

TEST(PngTest, AlphaIsDroppedAndGreyBecomesRgb) {
    const auto rgba = DecodePng(Written({10, 20, 30, 0, 40, 50, 60, 128}, 2, 1, PNG_FORMAT_RGBA));
    ASSERT_TRUE(rgba.has_value());
    // The first pixel has alpha 0 and still keeps its 10, 20, 30: alpha is dropped, not blended
    // with a background.
    EXPECT_EQ(rgba->pixels, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
    const auto grey = DecodePng(Written({0, 200}, 2, 1, PNG_FORMAT_GRAY));
    ASSERT_TRUE(grey.has_value());
    EXPECT_EQ(grey->pixels, (std::vector<uint8_t>{0, 0, 0, 200, 200, 200}));
}

TEST(PngTest, ABrokenFileGivesNothingAndABrokenPictureEncodesToNothing) {
    const std::string good = EncodePng(Pattern(8, 8));
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    for (const std::string& bad :
         {std::string(), std::string("not a picture"), good.substr(0, good.size() / 2), flipped}) {
        EXPECT_FALSE(DecodePng(bad).has_value()) << bad.size();
    }
    EXPECT_EQ(EncodePng(RgbImage{}), "");
    // One byte short of the 12 that 2 x 2 RGB pixels take.
    EXPECT_EQ(EncodePng(RgbImage{2, 2, std::vector<uint8_t>(11, 0)}), "");
}

TEST(PngTest, AHeaderAskingForAHugePictureIsRefused) {
    std::string header = EncodePng(Pattern(1, 1));
    // Width 20000 in the header, with the header's checksum mended to match.
    const unsigned char width[4] = {0x00, 0x00, 0x4E, 0x20};
    // The width sits at byte 16, after 8 bytes of signature, 4 of length and 4 of type. 0x4E20 is
    // 20000.
    header.replace(16, 4, reinterpret_cast<const char*>(width), 4);
    // The checksum covers the 4 type bytes from byte 12 and the 13 data bytes, 17 in all, and is
    // stored right after them at byte 29. Without mending it the file would be refused for its
    // checksum, and the width would go untested.
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(header.data() + 12), 17));
    for (int i = 0; i < 4; ++i) {
        header[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    EXPECT_FALSE(DecodePng(header).has_value());
}

}  // namespace
}  // namespace quillow
