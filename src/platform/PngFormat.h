#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Services.h"

namespace quillow {

// PNG files written and read by our own code (on our own deflate), for a program built without
// the PNG library: the browser build's EncodePng and DecodePng are these.

// An 8-bit RGB file of `image`, its rows unfiltered; empty when the pixels do not match the size.
std::string WritePng(const RgbImage& image);

// The colours of any standard PNG: grey (1 to 16 bits), grey with alpha, RGB and RGBA (8 or 16
// bits), a palette (1 to 8 bits), interlaced or not, every row filter. Alpha (an alpha channel or
// a tRNS chunk) is dropped, leaving each colour as stored; 16 bits round to the nearest 8-bit
// value; a gamma or colour-space chunk changes nothing. Up to 16384 pixels a side. Anything else
// (a damaged chunk or checksum, a truncated file, a palette index past the palette, an unknown
// critical chunk) gives nothing, with the reason in `error` when given.
std::optional<RgbImage> ReadPng(std::string_view bytes, std::string* error = nullptr);

}  // namespace quillow
