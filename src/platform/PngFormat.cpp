/*
 * Reads PNG files into 8-bit RGB pictures and writes such pictures back. For reading, ReadChunks
 * validates the file and gathers the header, palette and compressed data; Decode then inflates the
 * data, undoes the row filters and places each pixel, dropping alpha. ReadPng wraps this and turns
 * a failed allocation into an ordinary error. WritePng builds the rows, compresses them and emits
 * the chunks through PutChunk. A failed read gives a reason as text, and an empty reason means
 * success.
 */
#include "platform/PngFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <vector>

#include "platform/Deflate.h"

namespace quillow {

namespace {

// Pictures beyond this side are refused when read: a damaged or hostile header must not ask for
// gigabytes.
constexpr uint32_t kMaxSide = 16384;
constexpr std::array<uint8_t, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};
// The image data goes out in chunks of at most this size, so that no chunk length comes near
// the format's 2^31 limit.
constexpr size_t kDataChunk = 1 << 20;

// The values are those of the header's colour type byte, so it is compared and written without
// conversion.
enum Colour : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

uint32_t Big32(const uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a first byte of 128 or more shifted
    // by 24 would not fit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void PutBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(value >> shift));
    }
}

// The checksum covers the type and the data but not the length, so the type's checksum is passed
// on as the starting value for the data's.
void PutChunk(std::string& out, std::string_view type, std::span<const uint8_t> data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    out.append(type);
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    PutBig32(out, Crc32(data, Crc32(Bytes(type))));
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    uint8_t colour = 0;
    bool interlaced = false;

    // Samples per pixel. Grey values and palette indices both take one.
    int channels() const {
        switch (colour) {
            case kRgb:
                return 3;
            case kGreyAlpha:
                return 2;
            case kRgba:
                return 4;
            default:
                return 1;
        }
    }
    size_t bitsPerPixel() const { return static_cast<size_t>(channels()) * depth; }
    // Rows end on a whole byte, so the bit count is rounded up: 10 pixels of 1 bit take (10 + 7) /
    // 8 = 2 bytes.
    size_t rowBytes(size_t pixels) const { return (pixels * bitsPerPixel() + 7) / 8; }
};

// Sample and To8Bits rely on this check: they handle depths of 1, 2, 4, 8 and 16 and nothing else.
bool Supported(uint8_t colour, uint8_t depth) {
    switch (colour) {
        case kGrey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kPalette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kRgb:
        case kGreyAlpha:
        case kRgba:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// One pass of an interlaced picture (the whole picture when not interlaced): its first pixel
// and the steps between its pixels.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
// The passes are stored in this order and together cover each pixel exactly once, so Decode must
// walk them as listed.
constexpr std::array<Pass, 7> kAdam7 = {Pass{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4},     {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr std::array<Pass, 1> kWhole = {Pass{0, 0, 1, 1}};

// Counts the pixels a pass has along one side. For start 4 and step 8, a width of 5 gives (5 - 4 +
// 7) / 8 = 1, while a width of 4 gives 0; the comparison also keeps the unsigned subtraction from
// wrapping.
uint32_t PassSize(uint32_t size, uint32_t start, uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. For 10, 20
// and 15 the estimate is 15, so c is chosen. Ties go to a, then b; the encoder used the same
// order, so changing it would corrupt the picture.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<uint8_t>(a);
    }
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes the row filters of `rows` rows of 1 + `rowBytes` bytes in place; false for an unknown
// filter.
bool Unfilter(uint8_t* data, size_t rows, size_t rowBytes, size_t pixelBytes) {
    // Null for the first row of each pass, whose missing row above counts as zeros; Decode calls
    // this once per pass, so no pass sees the rows of another.
    const uint8_t* above = nullptr;
    for (size_t r = 0; r < rows; ++r) {
        uint8_t* row = data + r * (rowBytes + 1);
        const uint8_t filter = row[0];
        uint8_t* x = row + 1;
        const auto up = [above](size_t i) -> int { return above != nullptr ? above[i] : 0; };
        // Reads bytes of this row that are already restored, which is why the loops below must run
        // forwards.
        const auto left = [x, pixelBytes](size_t i) -> int {
            return i >= pixelBytes ? x[i - pixelBytes] : 0;
        };
        const auto upLeft = [above, pixelBytes](size_t i) -> int {
            return above != nullptr && i >= pixelBytes ? above[i - pixelBytes] : 0;
        };
        switch (filter) {
            case 0:
                break;
            case 1:
                for (size_t i = pixelBytes; i < rowBytes; ++i) {
                    x[i] = static_cast<uint8_t>(x[i] + x[i - pixelBytes]);
                }
                break;
            case 2:
                // On a first row the filter adds zeros, so there is nothing to undo.
                if (above != nullptr) {
                    for (size_t i = 0; i < rowBytes; ++i) {
                        x[i] = static_cast<uint8_t>(x[i] + above[i]);
                    }
                }
                break;
            case 3:
                for (size_t i = 0; i < rowBytes; ++i) {
                    // The sum is taken as int: 200 and 100 average to 150, where an 8-bit sum
                    // would wrap to 44 and give 22.
                    x[i] = static_cast<uint8_t>(x[i] + ((left(i) + up(i)) >> 1));
                }
                break;
            case 4:
                for (size_t i = 0; i < rowBytes; ++i) {
                    x[i] = static_cast<uint8_t>(x[i] + Paeth(left(i), up(i), upLeft(i)));
                }
                break;
            default:
                return false;
        }
        above = x;
    }
    return true;
}

// `index` counts samples, not pixels, so callers multiply by the channel count first.
uint32_t Sample(const uint8_t* row, size_t index, int depth) {
    switch (depth) {
        case 8:
            return row[index];
        case 16:
            return (uint32_t{row[2 * index]} << 8) | row[2 * index + 1];
        default: {
            // Small samples are packed from the high bit down. At depth 2, index 1 starts at bit
            // 2, so the byte is shifted right by 8 - 2 - 2 = 4 and masked with 3.
            const size_t bit = index * static_cast<size_t>(depth);
            return (row[bit >> 3] >> (8 - depth - static_cast<int>(bit & 7))) & ((1u << depth) - 1);
        }
    }
}

// Stretches a sample so that its largest value becomes 255: at depth 2 the values 0 to 3 become 0,
// 85, 170 and 255. The 16-bit case rounds to nearest, and its product still fits 32 bits. Palette
// indices must not pass through here.
uint8_t To8Bits(uint32_t value, int depth) {
    if (depth == 16) {
        return static_cast<uint8_t>((value * 255 + 32767) / 65535);
    }
    return static_cast<uint8_t>(depth == 8 ? value : value * 255 / ((1u << depth) - 1));
}

// What ReadChunks hands to Decode: the palette as three bytes per colour, and the contents of all
// IDAT chunks joined into one stream, still compressed.
struct Chunks {
    Header header;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> data;
};

// Reads and checks every chunk up to IEND; the reason when the file is refused.
std::string ReadChunks(std::span<const uint8_t> file, Chunks& chunks) {
    if (file.size() < kSignature.size() ||
        !std::equal(kSignature.begin(), kSignature.end(), file.begin())) {
        return "not a PNG file";
    }
    size_t pos = kSignature.size();
    bool haveHeader = false;
    bool havePalette = false;
    bool dataStarted = false;
    bool dataEnded = false;
    while (true) {
        // The smallest chunk is 12 bytes: length, type and checksum of 4 each. `pos` never passes
        // the end of the file, so the subtraction cannot wrap.
        if (file.size() - pos < 12) {
            return "the file ends early";
        }
        const uint32_t length = Big32(&file[pos]);
        if (length > 0x7FFFFFFFu) {
            return "a chunk longer than the format allows";
        }
        // Compared by subtracting from what is left rather than adding to `pos`, so a huge length
        // cannot overflow the sum.
        if (file.size() - pos - 12 < length) {
            return "the file ends early";
        }
        const std::string_view type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        // Checked before the type is used in any error text, so messages hold only letters from
        // it.
        if (!std::all_of(type.begin(), type.end(),
                         [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); })) {
            return "a damaged chunk";
        }
        const std::span<const uint8_t> data = file.subspan(pos + 8, length);
        if (Crc32(data, Crc32(Bytes(type))) != Big32(&file[pos + 8 + length])) {
            return "the checksum of a " + std::string(type) + " chunk does not match";
        }
        pos += 12 + size_t{length};
        // With the header forced to come first, the palette branch below can depend on its colour
        // type.
        if (!haveHeader && type != "IHDR") {
            return "the file does not start with its header";
        }
        // Any other chunk closes the run of image data; an IDAT after that is refused below.
        if (dataStarted && type != "IDAT") {
            dataEnded = true;
        }
        if (type == "IHDR") {
            if (haveHeader) {
                return "a second header";
            }
            if (length != 13) {
                return "a damaged header";
            }
            haveHeader = true;
            Header& h = chunks.header;
            h.width = Big32(&data[0]);
            h.height = Big32(&data[4]);
            h.depth = data[8];
            h.colour = data[9];
            if (h.width == 0 || h.height == 0) {
                return "a picture with no pixels";
            }
            // Refused here, before Decode sizes any buffer from these numbers.
            if (h.width > kMaxSide || h.height > kMaxSide) {
                return "a picture larger than 16384 pixels a side";
            }
            if (!Supported(h.colour, h.depth)) {
                return "an unknown colour type or bit depth";
            }
            if (data[10] != 0 || data[11] != 0 || data[12] > 1) {
                return "an unknown compression, filter or interlace method";
            }
            h.interlaced = data[12] == 1;
        } else if (type == "PLTE") {
            if (havePalette || dataStarted) {
                return "a palette out of place";
            }
            // An RGB picture may carry a palette too; it is checked and kept, but Decode does not
            // use it.
            if (chunks.header.colour == kGrey || chunks.header.colour == kGreyAlpha) {
                return "a palette in a grey picture";
            }
            if (length == 0 || length % 3 != 0 || length > 256 * 3) {
                return "a damaged palette";
            }
            havePalette = true;
            chunks.palette.assign(data.begin(), data.end());
        } else if (type == "IDAT") {
            if (dataEnded) {
                return "image data split by other chunks";
            }
            dataStarted = true;
            // Chunk borders can fall anywhere in the compressed stream, so the parts are joined
            // before inflating.
            chunks.data.insert(chunks.data.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            // Bytes after this chunk are ignored.
            break;
        } else if (type[0] >= 'A' && type[0] <= 'Z') {
            return "an unknown critical chunk " + std::string(type);
        }
    }
    if (!dataStarted) {
        return "no image data";
    }
    if (chunks.header.colour == kPalette && !havePalette) {
        return "a palette picture without its palette";
    }
    return {};
}

std::optional<RgbImage> Decode(std::span<const uint8_t> file, std::string& error) {
    Chunks chunks;
    error = ReadChunks(file, chunks);
    if (!error.empty()) {
        return std::nullopt;
    }
    const Header& h = chunks.header;
    const std::span<const Pass> passes =
        h.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole);
    // The exact inflated size, counting one filter byte per row. Empty passes add nothing: an
    // interlaced picture of 1 x 1 has pixels in the first pass alone, which makes 4 bytes for
    // 8-bit RGB.
    uint64_t expected = 0;
    for (const Pass& p : passes) {
        const uint32_t w = PassSize(h.width, p.x0, p.dx);
        const uint32_t rows = PassSize(h.height, p.y0, p.dy);
        if (w != 0 && rows != 0) {
            expected += uint64_t{rows} * (1 + h.rowBytes(w));
        }
    }
    // Matters where size_t is 32 bits wide: the cast below would cut the number short.
    if (expected > SIZE_MAX) {
        error = "a picture too large for this machine";
        return std::nullopt;
    }
    // The expected size is the cap, so a small file cannot inflate without bound.
    Inflated raw = ZlibDecompress(chunks.data, static_cast<size_t>(expected));
    // Frees the compressed copy before the picture is allocated, to lower the peak memory.
    chunks.data = {};
    if (raw.status == Inflated::Status::TooLarge) {
        error = "more image data than the picture holds";
        return std::nullopt;
    }
    if (!raw.ok()) {
        error = "damaged image data (" + raw.error + ")";
        return std::nullopt;
    }
    // Unfilter and the pixel loop index into these bytes without checks of their own, so the size
    // must match exactly.
    if (raw.bytes.size() != expected) {
        error = "the image data ends early";
        return std::nullopt;
    }
    const size_t paletteColours = chunks.palette.size() / 3;
    RgbImage image;
    image.width = static_cast<int>(h.width);
    image.height = static_cast<int>(h.height);
    image.pixels.resize(size_t{h.width} * h.height * 3);
    // Filters work on bytes, reaching back one pixel; where pixels are smaller than a byte they
    // reach back one byte.
    const size_t pixelBytes = std::max<size_t>(1, h.bitsPerPixel() / 8);
    const int channels = h.channels();
    uint8_t* at = raw.bytes.data();
    for (const Pass& p : passes) {
        const uint32_t w = PassSize(h.width, p.x0, p.dx);
        const uint32_t rows = PassSize(h.height, p.y0, p.dy);
        // An empty pass has no filter bytes either, so `at` stays where it is.
        if (w == 0 || rows == 0) {
            continue;
        }
        const size_t rowBytes = h.rowBytes(w);
        if (!Unfilter(at, rows, rowBytes, pixelBytes)) {
            error = "an unknown row filter";
            return std::nullopt;
        }
        for (uint32_t j = 0; j < rows; ++j) {
            const uint8_t* row = at + size_t{j} * (rowBytes + 1) + 1;
            const size_t y = p.y0 + size_t{j} * p.dy;
            for (uint32_t i = 0; i < w; ++i) {
                // Spreads the pass over the full picture: in the second pass, with x0 = 4 and dx =
                // 8, pixel i = 1 lands at x = 12.
                uint8_t* out = &image.pixels[(y * h.width + p.x0 + size_t{i} * p.dx) * 3];
                if (h.colour == kPalette) {
                    const uint32_t index = Sample(row, i, h.depth);
                    // An index can exceed a short palette: 4 bits reach 15 even when the palette
                    // holds 10 colours.
                    if (index >= paletteColours) {
                        error = "a palette index past the palette's " +
                                std::to_string(paletteColours) + " colours";
                        return std::nullopt;
                    }
                    std::copy_n(&chunks.palette[index * 3], 3, out);
                } else if (h.colour == kGrey || h.colour == kGreyAlpha) {
                    // Stepping by the channel count lands on the grey sample and passes over any
                    // alpha.
                    const uint8_t grey =
                        To8Bits(Sample(row, size_t{i} * channels, h.depth), h.depth);
                    out[0] = out[1] = out[2] = grey;
                } else {
                    // Stops at three samples, so the alpha of an RGBA pixel is dropped without
                    // blending.
                    for (size_t c = 0; c < 3; ++c) {
                        out[c] = To8Bits(Sample(row, size_t{i} * channels + c, h.depth), h.depth);
                    }
                }
            }
        }
        // Passes follow each other without gaps, so the next one starts right after this one's
        // last row.
        at += size_t{rows} * (rowBytes + 1);
    }
    return image;
}

}  // namespace

std::string WritePng(const RgbImage& image) {
    // An empty picture, or a pixel buffer of the wrong size, gives an empty string. The product is
    // taken in 64 bits so that it cannot wrap to a matching size.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != uint64_t{static_cast<uint32_t>(image.width)} *
                                   static_cast<uint32_t>(image.height) * 3) {
        return {};
    }
    const size_t width = static_cast<size_t>(image.width);
    const size_t rowBytes = width * 3;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(image.height) * (rowBytes + 1));
    for (int y = 0; y < image.height; ++y) {
        // Unfiltered rows: the game's flat cartoon colours compress as well without filters, and
        // the picture is compressed in a third of the time.
        raw.push_back(0);
        const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(y * rowBytes);
        raw.insert(raw.end(), row, row + static_cast<ptrdiff_t>(rowBytes));
    }
    const std::vector<uint8_t> packed = ZlibCompress(raw, Effort::Fast);
    // The rows are no longer needed once packed, so their memory goes before the output grows.
    raw = {};
    std::string out(kSignature.begin(), kSignature.end());
    std::array<uint8_t, 13> header{};
    // Width and height are stored highest byte first, as Big32 reads them.
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(static_cast<uint32_t>(image.width) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(image.height) >> (24 - 8 * i));
    }
    // Eight bits per sample. The last three header bytes stay zero: the standard compression and
    // filter methods, and no interlacing.
    header[8] = 8;
    header[9] = kRgb;
    PutChunk(out, "IHDR", header);
    for (size_t at = 0; at < packed.size(); at += kDataChunk) {
        PutChunk(out, "IDAT",
                 std::span(packed).subspan(at, std::min(kDataChunk, packed.size() - at)));
    }
    PutChunk(out, "IEND", {});
    return out;
}

std::optional<RgbImage> ReadPng(std::string_view bytes, std::string* error) {
    std::string why;
    std::optional<RgbImage> image;
    // Even within the side limit a picture can need hundreds of megabytes, so running out of
    // memory is reported like any other refusal.
    try {
        image = Decode(Bytes(bytes), why);
    } catch (const std::bad_alloc&) {
        why = "not enough memory for a picture this large";
        image.reset();
    }
    // `error` may be null; otherwise it is overwritten on success too, with an empty string.
    if (error != nullptr) {
        *error = why;
    }
    return image;
}

}  // namespace quillow
