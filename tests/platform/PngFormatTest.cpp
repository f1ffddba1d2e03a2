/*
 * Tests the game's own WritePng and ReadPng against libpng in both directions, then against files
 * built by hand. Header and Chunk make framed chunks, Packed deflates the filtered rows and File
 * joins the chunks behind the signature. Random uses these to write noise in a given layout, and
 * RowByRow supplies the pixels that ReadPng has to match. The damage test uses the same builders
 * to spoil files in known ways, and looks for the matching words in the reader's reason. Random
 * data comes from fixed seeds, so a failing case comes back with the same bytes.
 */
#include "platform/PngFormat.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Services.h"

// Our own PNG reader and writer against libpng, which EncodePng and DecodePng use on this build.
namespace quillow {
namespace {

// PNG stores lengths, sizes and checksums with the most significant byte first. 0x00004E20 goes
// out as 00 00 4E 20.
std::string BigEndian(uint32_t value) {
    std::string out;
    // The counter must be signed: it leaves the loop at -8, and an unsigned one would wrap round
    // and never end it.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(value >> shift));
    }
    return out;
}

// The length field counts the data alone, while the checksum covers type and data but not the
// length. A chunk without data therefore still takes 12 bytes: length, type and checksum at 4
// each.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return BigEndian(static_cast<uint32_t>(data.size())) + body + BigEndian(crc);
}

// The data is 13 bytes: two sizes of 4, then depth, colour type, compression method, filter method
// and interlace method. Compression and filter stay 0, the one value PNG defines for each.
// Interlace is 0 for none and 1 for seven passes; nothing is checked here, so tests can also ask
// for headers that PNG does not allow.
std::string Header(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, uint8_t interlace = 0) {
    return Chunk("IHDR", BigEndian(w) + BigEndian(h) +
                             std::string{static_cast<char>(depth), static_cast<char>(colour), 0, 0,
                                         static_cast<char>(interlace)});
}

// Makes a complete zlib stream, which ends with a checksum of the raw bytes. The damage test
// relies on that ending.
std::string Packed(const std::string& raw) {
    // The bound is the worst case for this input, so compress2 has room even when random rows do
    // not shrink. The call then overwrites size with the length used, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6);
    out.resize(size);
    return out;
}

std::string File(const std::vector<std::string>& chunks) {
    // The literal holds no zero byte, so all 8 bytes of the signature reach the string.
    std::string out = "\x89PNG\r\n\x1a\n";
    for (const std::string& c : chunks) {
        out += c;
    }
    return out;
}

const std::string kEnd = Chunk("IEND", "");

// The colour type and bits per channel as the PNG header states them: 0 is grey, 2 RGB, 3 palette,
// 4 grey with alpha, 6 RGB with alpha.
struct Layout {
    uint8_t colour;
    uint8_t depth;
};

// Channels stored per pixel. A palette pixel is a single index, so colour 3 counts as 1, as grey
// does.
int Channels(uint8_t colour) {
    return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
}

// Filters one row as an encoder would, with `filter` (0 to 4) and the unfiltered row above.
std::string Filtered(const std::string& row, const std::string& above, int filter, size_t bpp) {
    // Each row in the raw data is led by the number of its filter, so it is one byte longer than
    // its pixels.
    std::string out(1, static_cast<char>(filter));
    for (size_t i = 0; i < row.size(); ++i) {
        // Bytes to the left of the row count as 0, and so does the byte above them in c. bpp is
        // the distance to the same channel of the previous pixel.
        const int a = i >= bpp ? static_cast<uint8_t>(row[i - bpp]) : 0;
        const int b = static_cast<uint8_t>(above[i]);
        const int c = i >= bpp ? static_cast<uint8_t>(above[i - bpp]) : 0;
        int predictor = 0;
        if (filter == 1) {
            predictor = a;
        } else if (filter == 2) {
            predictor = b;
        } else if (filter == 3) {
            // The sum is taken in int, so it cannot wrap: 200 and 100 predict 150.
            predictor = (a + b) / 2;
        } else if (filter == 4) {
            // The neighbour nearest to a + b - c is chosen, with ties going to a, then b, then c;
            // a reader has to break them the same way. For a = 10, b = 20, c = 15, p is 15, the
            // distances are 5, 5 and 0, and c is taken.
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        // The difference is kept modulo 256: 5 less a prediction of 10 is stored as 251, and
        // adding 10 again in a byte gives 5.
        out.push_back(static_cast<char>(static_cast<uint8_t>(row[i]) - predictor));
    }
    return out;
}

// A file of random pixels in `layout`, every filter in turn, as another program would write it:
// a palette with transparency for palette pictures, a transparent colour for the others without
// alpha, the image data over two chunks.
std::string Random(Layout layout, uint32_t w, uint32_t h, bool interlaced, uint32_t seed) {
    std::mt19937 rng(seed);
    const size_t bits = static_cast<size_t>(Channels(layout.colour)) * layout.depth;
    // Filters work on whole bytes. Below 8 bits several pixels share a byte, so the step back is 1
    // byte rather than 0; 16-bit RGB has 48 bits and steps back 6.
    const size_t bpp = std::max<size_t>(1, bits / 8);
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    // The start and step of the seven interlace passes, in the order the PNG standard stores them.
    // Without interlacing the whole picture is one pass with step 1.
    const std::vector<Pass> passes =
        interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<Pass>{{0, 0, 1, 1}};
    std::string raw;
    int filter = 0;
    for (const Pass& p : passes) {
        // Counts the columns the pass touches, rounded up: a width of 7 with start 4 and step 8
        // gives (3 + 7) / 8 = 1. The comparison comes first because w - x0 is unsigned and would
        // wrap for a picture narrower than the start.
        const uint32_t pw = w > p.x0 ? (w - p.x0 + p.dx - 1) / p.dx : 0;
        const uint32_t ph = h > p.y0 ? (h - p.y0 + p.dy - 1) / p.dy : 0;
        // An empty pass leaves no bytes at all in the file, not even filter bytes. A 1 x 1 picture
        // keeps only the first pass.
        if (pw == 0 || ph == 0) {
            continue;
        }
        // Rows are padded to a whole byte: 33 pixels of 1 bit take 5 bytes. The padding bits are
        // random as well, so a reader must not take them for pixels.
        const size_t rowBytes = (pw * bits + 7) / 8;
        // Every pass is filtered as a picture of its own, so its first row has zeros above it.
        std::string above(rowBytes, '\0');
        for (uint32_t y = 0; y < ph; ++y) {
            std::string row(rowBytes, '\0');
            for (char& b : row) {
                b = static_cast<char>(rng());
            }
            // The filter count runs on across the passes, so they do not all begin with filter 0.
            raw += Filtered(row, above, filter++ % 5, bpp);
            // Prediction works from the unfiltered bytes, since those are what a reader has
            // recovered by then.
            above = row;
        }
    }
    const std::string packed = Packed(raw);
    std::vector<std::string> chunks = {Header(w, h, layout.depth, layout.colour, interlaced)};
    if (layout.colour == 3) {
        std::string palette;
        // Three bytes for each of the 2^depth colours, 12 bytes at depth 2. The palette is full,
        // so no random index can fall outside it.
        for (uint32_t i = 0; i < (3u << layout.depth); ++i) {
            palette.push_back(static_cast<char>(rng()));
        }
        chunks.push_back(Chunk("PLTE", palette));
        // The length is given because the data starts with a zero byte, which would end the
        // literal. PNG wants this chunk after the palette and before the image data.
        chunks.push_back(Chunk("tRNS", std::string("\x00\x80\xff", 3)));
    } else if (layout.colour == 0) {
        // One 16-bit sample names the transparent grey; the RGB branch needs three. Both are
        // stored as 16 bits whatever the depth.
        chunks.push_back(Chunk("tRNS", std::string("\x00\x01", 2)));
    } else if (layout.colour == 2) {
        chunks.push_back(Chunk("tRNS", std::string("\x00\x01\x00\x02\x00\x03", 6)));
    }
    // The cut falls inside the zlib stream, so a reader has to join the data of both chunks before
    // or while inflating.
    chunks.push_back(Chunk("IDAT", packed.substr(0, packed.size() / 2)));
    chunks.push_back(Chunk("IDAT", packed.substr(packed.size() / 2)));
    chunks.push_back(kEnd);
    return File(chunks);
}

// The pixels as libpng's row by row reader gives them, asked for 8-bit RGB with alpha dropped.
std::optional<RgbImage> RowByRow(const std::string& file) {
    // The file and the read position, reached from the callback through libpng's io pointer. at
    // never passes the file's size.
    struct Source {
        const std::string& file;
        size_t at = 0;
    } source{file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::optional<RgbImage> image;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> pointers;
    // libpng reports an error by jumping back here with a non-zero value. The branch frees both
    // structs and gives no picture, which also covers the error raised by the read callback.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    // libpng expects exactly n bytes from this callback, so a short file must be raised as an
    // error; png_error does not return.
    png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (s->file.size() - s->at < n) {
            png_error(p, "short file");
        }
        std::memcpy(out, s->file.data() + s->at, n);
        s->at += n;
    });
    png_read_info(png, info);
    // Conversions must be set after png_read_info and before png_read_update_info, which works out
    // the row size they lead to.
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    // Scales to the nearest 8-bit value instead of dropping the low byte: 0x00FF becomes 1, not 0.
    // ReadPng has to round likewise for 16-bit files to match.
    png_set_scale_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const auto width = png_get_image_width(png, info);
    const auto height = png_get_image_height(png, info);
    // The row size is asked for after the update, so it fits the converted pixels. pointers refers
    // into these rows, so they must not be resized before the image is read.
    rows.assign(height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    png_read_image(png, pointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    image = RgbImage{static_cast<int>(width), static_cast<int>(height), {}};
    for (const auto& row : rows) {
        image->pixels.insert(image->pixels.end(), row.begin(), row.begin() + width * 3);
    }
    return image;
}

// Outside the noisy corner the channels change slowly, and values past 255 wrap: row 1919 gives 47
// * 30 = 1410, stored as 130. A picture under 4 pixels in either direction has no noisy part.
RgbImage Picture(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Flat bands with a noisy patch, as a screen of the game reads.
            const bool noisy = x < width / 4 && y < height / 4;
            image.pixels.push_back(static_cast<uint8_t>(noisy ? rng() : (y / 40) * 30));
            image.pixels.push_back(static_cast<uint8_t>(noisy ? rng() : 200 - x / 60));
            image.pixels.push_back(static_cast<uint8_t>(noisy ? rng() : (x ^ y) / 90 * 40));
        }
    }
    return image;
}

// Each size goes through both pairs, our writer with libpng's reader and libpng's writer with our
// reader, so an error that our reader and writer share cannot cancel out.
TEST(PngFormatTest, OurFilesAndLibpngsReadTheSameBothWays) {
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {17, 5}, {270, 480}, {1080, 1920}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const RgbImage image = Picture(w, h, static_cast<uint32_t>(w));
        const std::string ours = WritePng(image);
        const auto byLibpng = DecodePng(ours);
        ASSERT_TRUE(byLibpng.has_value());
        EXPECT_EQ(byLibpng->width, w);
        EXPECT_EQ(byLibpng->height, h);
        EXPECT_EQ(byLibpng->pixels, image.pixels);
        std::string error;
        const auto byUs = ReadPng(EncodePng(image), &error);
        ASSERT_TRUE(byUs.has_value()) << error;
        EXPECT_EQ(byUs->width, w);
        EXPECT_EQ(byUs->height, h);
        EXPECT_EQ(byUs->pixels, image.pixels);
    }
    EXPECT_EQ(WritePng(RgbImage{}), "");
    // 2 x 2 RGB pixels need 12 bytes. With 11 the size and the buffer disagree, and the writer
    // answers with an empty string.
    EXPECT_EQ(WritePng(RgbImage{2, 2, std::vector<uint8_t>(11, 0)}), "");
}

TEST(PngFormatTest, EveryLayoutReadsAsLibpngReadsIt) {
    // These are the 15 pairs of colour type and depth that PNG allows.
    const std::vector<Layout> layouts = {{0, 1}, {0, 2},  {0, 4},  {0, 8}, {0, 16},
                                         {2, 8}, {2, 16}, {3, 1},  {3, 2}, {3, 4},
                                         {3, 8}, {4, 8},  {4, 16}, {6, 8}, {6, 16}};
    uint32_t seed = 0;
    for (const Layout& layout : layouts) {
        for (const bool interlaced : {false, true}) {
            // 1 x 1 leaves six interlace passes empty; widths 7 and 33 leave unused bits at the
            // end of rows at small depths.
            for (const auto& [w, h] : {std::pair{1u, 1u}, {7u, 5u}, {33u, 17u}}) {
                SCOPED_TRACE(::testing::Message()
                             << "colour " << int{layout.colour} << ", " << int{layout.depth}
                             << " bits, " << (interlaced ? "interlaced " : "") << w << "x" << h);
                const std::string file = Random(layout, w, h, interlaced, ++seed);
                const auto expected = RowByRow(file);
                // libpng must accept the file first, so a mistake in Random shows here and is not
                // blamed on ReadPng.
                ASSERT_TRUE(expected.has_value());
                std::string error;
                const auto ours = ReadPng(file, &error);
                ASSERT_TRUE(ours.has_value()) << error;
                EXPECT_EQ(ours->width, static_cast<int>(w));
                EXPECT_EQ(ours->height, static_cast<int>(h));
                EXPECT_EQ(ours->pixels, expected->pixels);
                // libpng's whole-picture reader, which DecodePng uses here, mixes up the pixels
                // of interlaced 16-bit files when it is asked for alpha; every other layout it
                // reads as we do.
                if (!(interlaced && layout.depth == 16)) {
                    EXPECT_EQ(DecodePng(file)->pixels, ours->pixels);
                }
            }
        }
    }
}

TEST(PngFormatTest, EveryDamagedOrUnknownFileIsRefusedWithItsReason) {
    const std::string good = WritePng(Picture(8, 8, 1));
    const std::string rgbHeader = Header(2, 2, 8, 2);
    // Two rows of two RGB pixels, each led by filter 0. Lengths are given because the literals
    // contain zero bytes.
    const std::string rows = std::string("\0\1\2\3\4\5\6", 7) + std::string("\0\7\7\7\7\7\7", 7);
    const std::string data = Chunk("IDAT", Packed(rows));
    std::string flipped = good;
    // A PNG ends with the 12 bytes of its end chunk, preceded by the 4-byte checksum of the chunk
    // before. Counting 20 back lands ahead of that checksum, which stays as it was and no longer
    // fits.
    flipped[good.size() - 20] = static_cast<char>(flipped[good.size() - 20] ^ 0x10);
    std::string packed = Packed(rows);
    // The last byte belongs to the zlib stream's own checksum. Chunk computes a fresh chunk
    // checksum over the changed bytes, so only inflating can reveal the damage.
    packed[packed.size() - 1] = static_cast<char>(packed[packed.size() - 1] ^ 1);
    const std::string palette8 = Header(2, 1, 8, 3);
    // says is a part of the expected reason, so the rest of the wording may change freely.
    struct Case {
        const char* name;
        std::string file;
        const char* says;
    };
    // Byte 7 of rows is the second row's filter byte, so replace(7, 1, ...) spoils that and
    // substr(7) is the second row alone. "abcdef" is a palette of two colours, which index 5
    // exceeds. Cases with an odd header reuse the 2 x 2 RGB data, so their reason must come from
    // the header before the data is measured against it.
    const std::vector<Case> cases = {
        {"empty", "", "not a PNG"},
        {"text", "not a picture at all", "not a PNG"},
        {"the signature alone", good.substr(0, 8), "ends early"},
        {"cut in the image data", good.substr(0, good.size() / 2), "ends early"},
        {"no end", File({rgbHeader, data}), "ends early"},
        {"a changed byte", flipped, "checksum"},
        {"damaged image data under a mended checksum",
         File({rgbHeader, Chunk("IDAT", packed), kEnd}), "damaged image data"},
        {"too wide", File({Header(20000, 1, 8, 2), data, kEnd}), "larger than 16384"},
        {"no pixels", File({Header(0, 2, 8, 2), data, kEnd}), "no pixels"},
        {"3 bits", File({Header(2, 2, 3, 0), data, kEnd}), "unknown colour type or bit depth"},
        {"colour type 5", File({Header(2, 2, 8, 5), data, kEnd}), "unknown colour type"},
        {"16-bit palette", File({Header(2, 2, 16, 3), data, kEnd}), "unknown colour type"},
        {"interlace method 2", File({Header(2, 2, 8, 2, 2), data, kEnd}), "interlace method"},
        {"an unknown critical chunk", File({rgbHeader, Chunk("QUIL", "x"), data, kEnd}),
         "unknown critical chunk QUIL"},
        {"data before the header", File({data, rgbHeader, kEnd}), "does not start with its header"},
        {"no image data", File({rgbHeader, kEnd}), "no image data"},
        {"image data split by another chunk",
         File({rgbHeader, Chunk("IDAT", Packed(rows).substr(0, 5)), Chunk("tEXt", "a\0b"),
               Chunk("IDAT", Packed(rows).substr(5)), kEnd}),
         "split"},
        {"a palette picture with no palette",
         File({palette8, Chunk("IDAT", Packed(std::string(3, '\0'))), kEnd}),
         "without its palette"},
        {"an index past the palette",
         File({palette8, Chunk("PLTE", "abcdef"), Chunk("IDAT", Packed(std::string("\0\1\5", 3))),
               kEnd}),
         "palette index past the palette's 2 colours"},
        {"a palette in a grey picture",
         File({Header(2, 2, 8, 0), Chunk("PLTE", "abc"), data, kEnd}), "palette in a grey"},
        {"filter 5",
         File({rgbHeader, Chunk("IDAT", Packed(std::string(rows).replace(7, 1, "\5"))), kEnd}),
         "unknown row filter"},
        {"a row too many", File({rgbHeader, Chunk("IDAT", Packed(rows + rows.substr(7))), kEnd}),
         "more image data"},
        {"a row too few", File({rgbHeader, Chunk("IDAT", Packed(rows.substr(7))), kEnd}),
         "ends early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ReadPng(c.file, &error).has_value());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Every proper prefix is refused, the empty one included. The reason is left out here, so the
    // call also has to work without a place for it.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(ReadPng(good.substr(0, cut)).has_value()) << "cut at " << cut;
    }
    // An unknown chunk that a reader may skip is skipped.
    const std::string withNote = File({rgbHeader, Chunk("quIl", "note"), data, kEnd});
    // In PNG a lower-case first letter marks a chunk a reader may ignore; that is the difference
    // between quIl here and QUIL above.
    const auto read = ReadPng(withNote);
    ASSERT_TRUE(read.has_value());
    // Both rows use filter 0, so the pixels are the bytes of rows without the two filter bytes.
    EXPECT_EQ(read->pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7}));
    EXPECT_EQ(DecodePng(withNote)->pixels, read->pixels);
}

}  // namespace
}  // namespace quillow
