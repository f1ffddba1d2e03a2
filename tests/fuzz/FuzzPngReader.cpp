#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "platform/PngFormat.h"

// A PNG file as the browser build reads one. Whatever is read is a picture of at most 16384
// pixels a side with every pixel there, and it comes back the same through our writer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillow;
    std::string error;
    const auto image = ReadPng(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!image) {
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (image->width < 1 || image->height < 1 || image->width > 16384 || image->height > 16384 ||
        image->pixels.size() != static_cast<size_t>(image->width) * image->height * 3) {
        __builtin_trap();
    }
    const auto again = ReadPng(WritePng(*image));
    if (!again || again->width != image->width || again->height != image->height ||
        again->pixels != image->pixels) {
        __builtin_trap();
    }
    return 0;
}
