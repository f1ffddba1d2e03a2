#include <cstring>

#include "platform/PngFormat.h"
#include "platform/Services.h"

#if QUILLOW_HAS_LIBPNG
#include <png.h>
#endif

namespace quillow {

#if QUILLOW_HAS_LIBPNG

namespace {

// Pictures beyond this side are refused when read: a damaged or hostile header must not ask for
// gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

std::string EncodePng(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3) {
        return {};
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // Unfiltered rows at a low compression level: about three times as fast as the library's
    // default, and for the game's flat cartoon colours the file comes out no larger.
    png.flags = PNG_IMAGE_FLAG_FAST;
    // Room for the largest PNG the picture can make, so it is compressed once, not measured
    // first.
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(png), '\0');
    png_alloc_size_t size = out.size();
    if (png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr) ==
        0) {
        png_image_free(&png);
        return {};
    }
    out.resize(size);
    return out;
}

std::optional<RgbImage> DecodePng(const std::string& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        png_image_free(&png);
        return std::nullopt;
    }
    // A 16-bit file that names no colour space keeps its values as stored, as an 8-bit one does,
    // rather than being taken for linear light.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // Read with its alpha and drop that afterwards: the colour of each pixel is kept as stored,
    // not blended onto a background.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    RgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    const size_t count = static_cast<size_t>(image.width) * image.height;
    image.pixels.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&image.pixels[i * 3], &rgba[i * 4], 3);
    }
    return image;
}

#else

// Without the PNG library (the browser build), our own reader and writer do the job.
std::string EncodePng(const RgbImage& image) {
    return WritePng(image);
}

std::optional<RgbImage> DecodePng(const std::string& bytes) {
    return ReadPng(bytes);
}

#endif

}  // namespace quillow
