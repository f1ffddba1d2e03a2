/*
 * Holds a deflate compressor and decompressor against zlib and against hand-made streams. A shared
 * set of inputs goes through both implementations in both directions, and their checksums and
 * packed sizes are compared. A small bit writer then builds valid and broken blocks, to pin down
 * which error the decompressor reports. The last test cuts and flips real streams, relying on the
 * trailing checksum to catch damage that still decodes.
 */
#include "platform/Deflate.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using Bytes = std::vector<uint8_t>;

// compressBound gives the worst-case size, so compress2 cannot run out of room. It overwrites size
// with the length really used, and the buffer is then trimmed to that.
Bytes ZlibPack(const Bytes& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

// The buffer has one byte more than expected, so a stream that unpacks one byte too long shows up
// as a different size, and one longer still makes uncompress fail. The spare byte also keeps the
// buffer from being empty when size is 0.
std::optional<Bytes> ZlibUnpack(const Bytes& stream, size_t size) {
    Bytes out(size + 1);
    uLongf got = out.size();
    if (uncompress(out.data(), &got, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) {
        return std::nullopt;
    }
    out.resize(got);
    return out;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

struct Input {
    std::string name;
    Bytes bytes;
};

std::vector<Input> Inputs() {
    // The fixed seed makes the inputs the same on each run, so a failure can be repeated.
    std::mt19937 rng(16);
    Bytes random(100000);
    for (uint8_t& b : random) {
        b = static_cast<uint8_t>(rng());
    }
    // Runs of every length around the longest match (258), of a byte and of a 3-byte pixel.
    Bytes runs;
    // The lengths go 1, 38, 75 and so on up to 667, passing 258 between 223 and 260. Each length
    // is written once as a single repeated byte and once as the cycle 0, 80, 160, which only
    // matches at a distance of 3.
    for (size_t n = 1; n < 700; n += 37) {
        runs.insert(runs.end(), n, static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i) {
            runs.push_back(static_cast<uint8_t>(i % 3 * 80));
        }
    }
    runs.insert(runs.end(), 300000, 'a');
    // A random stretch repeated at distances on both sides of the 32 KiB window.
    Bytes far(random.begin(), random.begin() + 32760);
    // This repeats the first 2000 bytes at distance 32760, just inside the window of 32768.
    far.insert(far.end(), random.begin(), random.begin() + 2000);
    far.insert(far.end(), random.begin() + 40000, random.begin() + 72800);
    // The stretch copied just before is 32800 bytes long, so this repeat lies 32800 back, just out
    // of reach. A compressor that matched it would write a distance the format cannot express.
    far.insert(far.end(), random.begin() + 40000, random.begin() + 41000);
    // Words drawn from a small vocabulary, as a long save or log reads.
    const std::vector<std::string> words = {
        "Coins",       "Lvl", "\"string\":", "PROFIT=", "0",      "17",
        "Statisticks", "{",   "}",           ",",       "WORKER", "FIELD"};
    std::string prose;
    while (prose.size() < 200000) {
        prose += words[rng() % words.size()];
    }
    return {
        {"empty", {}},
        {"one byte", {42}},
        {"tiny", Text("hi")},
        {"the real save export",
         Text(process::ReadWhole(QUILLOW_TESTS_DIR "/platform/fixtures/save-document.json"))},
        {"random", random},
        {"long runs", runs},
        {"repeats near the window's edge", far},
        {"words", Text(prose)},
    };
}

TEST(DeflateTest, OursAndZlibReadEachOthersStreams) {
    for (const Input& input : Inputs()) {
        SCOPED_TRACE(input.name);
        // A fixture that came back empty or nearly so would pass the round trips without testing
        // anything, so its size is checked first.
        ASSERT_TRUE(input.name != "the real save export" || input.bytes.size() > 500);
        for (const Effort effort : {Effort::Fast, Effort::Best}) {
            const Bytes ours = ZlibCompress(input.bytes, effort);
            EXPECT_EQ(ZlibUnpack(ours, input.bytes.size()), input.bytes) << "zlib reads ours";
            const Inflated back = ZlibDecompress(ours, input.bytes.size());
            EXPECT_TRUE(back.ok()) << back.error;
            EXPECT_EQ(back.bytes, input.bytes);
            // Data that does not compress goes out stored, a few bytes a block over its size.
            EXPECT_LE(ours.size(), input.bytes.size() + input.bytes.size() / 1000 + 16);
        }
        // Level 0 makes zlib emit stored blocks and the higher levels compressed ones, so the
        // decompressor meets both kinds. SIZE_MAX as the limit means no bound in practice.
        for (const int level : {0, 1, 6, 9}) {
            const Inflated theirs = ZlibDecompress(ZlibPack(input.bytes, level), SIZE_MAX);
            EXPECT_TRUE(theirs.ok()) << "level " << level << ": " << theirs.error;
            EXPECT_EQ(theirs.bytes, input.bytes) << "level " << level;
        }
    }
}

TEST(DeflateTest, TextPacksAboutAsSmallAsZlibsBest) {
    for (const Input& input : Inputs()) {
        if (input.name == "the real save export" || input.name == "words") {
            const size_t ours = ZlibCompress(input.bytes, Effort::Best).size();
            const size_t theirs = ZlibPack(input.bytes, Z_BEST_COMPRESSION).size();
            // Five percent of slack: where zlib needs 1000 bytes, 1050 still pass.
            EXPECT_LE(ours, theirs + theirs / 20) << input.name << ": zlib " << theirs;
            EXPECT_LT(ours, input.bytes.size() / 2) << input.name;
        }
    }
}

TEST(DeflateTest, ChecksumsAreZlibsAndRunOnOverPieces) {
    for (const Input& input : Inputs()) {
        SCOPED_TRACE(input.name);
        const Bytes& b = input.bytes;
        const auto size = static_cast<uInt>(b.size());
        EXPECT_EQ(Crc32(b), crc32(0, b.data(), size));
        EXPECT_EQ(Adler32(b), adler32(1, b.data(), size));
        const std::span<const uint8_t> all(b);
        // The checksum of the first third is handed in as the starting value for the rest, and the
        // result must equal the checksum in one go. For the empty input the cut is 0 and both
        // pieces are empty.
        const size_t cut = b.size() / 3;
        EXPECT_EQ(Crc32(all.subspan(cut), Crc32(all.first(cut))), Crc32(b));
        EXPECT_EQ(Adler32(all.subspan(cut), Adler32(all.first(cut))), Adler32(b));
    }
}

TEST(DeflateTest, AnOutputPastTheLimitIsRefusedAsTooLarge) {
    // Appended rather than joined with +: GCC 12 warns falsely about the latter at -O3.
    std::string input(5000, 'x');
    input += "tail";
    const Bytes text = Text(input);
    // Stored and compressed blocks both have to respect the limit, hence a level 0 stream next to
    // the others.
    for (const Bytes& stream : {ZlibCompress(text), ZlibPack(text, 0), ZlibPack(text, 9)}) {
        EXPECT_TRUE(ZlibDecompress(stream, text.size()).ok()) << "exactly the limit is fine";
        // The text is 5004 bytes, so the last limit, 5003, is passed only by the final byte.
        // Whatever was decoded before that point must not be handed back.
        for (const size_t limit : {size_t{0}, size_t{3}, text.size() - 1}) {
            const Inflated over = ZlibDecompress(stream, limit);
            EXPECT_EQ(over.status, Inflated::Status::TooLarge) << limit << ": " << over.error;
            EXPECT_TRUE(over.bytes.empty());
        }
    }
}

// A deflate stream written bit by bit, for blocks no compressor would make.
class Stream {
  public:
    // `count` bits of `value`, lowest first, as header fields and extra bits go.
    Stream& Bits(uint32_t value, int count) {
        // Bits(2, 2) pushes 0 and then 1.
        for (int i = 0; i < count; ++i) {
            Push((value >> i) & 1);
        }
        return *this;
    }
    // A Huffman code of `count` bits, highest first, as codes go.
    Stream& Code(uint32_t code, int count) {
        // Code(2, 7) pushes 0, 0, 0, 0, 0, 1, 0. Huffman codes have to arrive top bit first
        // because the reader tells them apart one bit at a time.
        for (int i = count - 1; i >= 0; --i) {
            Push((code >> i) & 1);
        }
        return *this;
    }
    Stream& Byte(uint8_t b) {
        // Dropping the bit position leaves the rest of a half-filled byte as zero padding, as a
        // stored block needs before its length. The next Push then opens a new byte.
        bit_ = 0;
        bytes_.push_back(b);
        return *this;
    }
    // In a zlib wrapper with the checksum of `output`.
    Bytes Zlib(const Bytes& output = {}) const {
        // The two header bytes read as one big-endian number must be a multiple of 31: 0x789C is
        // 30876, or 31 * 996.
        Bytes out = {0x78, 0x9C};
        out.insert(out.end(), bytes_.begin(), bytes_.end());
        const uint32_t sum = Adler32(output);
        // The Adler-32 goes out highest byte first, unlike the little-endian fields inside
        // deflate.
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>(sum >> shift));
        }
        return out;
    }

  private:
    // Bits fill a byte from its lowest position up. bit_ is the next free position in the last
    // byte, and 0 means that a new byte has to be appended first.
    void Push(uint32_t bit) {
        if (bit_ == 0) {
            bytes_.push_back(0);
        }
        bytes_.back() = static_cast<uint8_t>(bytes_.back() | (bit << bit_));
        bit_ = (bit_ + 1) % 8;
    }
    Bytes bytes_;
    int bit_ = 0;
};

// The fixed code's literal 'A', its end of block, and its length code for 3.
constexpr uint32_t kFixedA = 0x30 + 'A';
// Symbol 256, the end of a block, is seven zero bits in the fixed code.
constexpr uint32_t kFixedEnd = 0;
// Symbol 257, a length of 3, is the next seven-bit code. Use it with a count of 7, whereas the
// literals here take 8.
constexpr uint32_t kFixedLength3 = 1;

TEST(DeflateTest, HandWrittenStreamsReadAsTheFormatSays) {
    const Bytes a = {'A'};
    // A fixed block: "A", then four bytes one back (an overlapping match).
    Bytes fixed = Stream()
                      .Bits(1, 1)
                      .Bits(1, 2)
                      .Code(kFixedA, 8)
                      .Code(2, 7)
                      .Code(0, 5)
                      .Code(kFixedEnd, 7)
                      .Zlib(Text("AAAAA"));
    // Seven-bit code 2 is symbol 258, a length of 4, and distance code 0 is a distance of 1. The
    // copy therefore reads bytes it has just written and turns A into AAAAA, which a block copy of
    // the source would get wrong.
    Inflated read = ZlibDecompress(fixed, 100);
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.bytes, Text("AAAAA"));
    // A stored block of nothing before a fixed one.
    Bytes stored = Stream()
                       .Bits(0, 3)
                       .Byte(0)
                       .Byte(0)
                       .Byte(0xFF)
                       .Byte(0xFF)
                       .Bits(1, 1)
                       .Bits(1, 2)
                       .Code(kFixedA, 8)
                       .Code(kFixedEnd, 7)
                       .Zlib(a);
    // The three zero bits mean not final and stored. The length 0 is followed by its complement
    // 0xFFFF, and the fixed block then starts on a fresh byte.
    read = ZlibDecompress(stored, 100);
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.bytes, a);
}

TEST(DeflateTest, EveryDamagedStreamIsRefusedWithItsReason) {
    const Bytes good = ZlibCompress(Text("a farm of cabbages, a farm of corn, a farm of cabbages"));
    Bytes wrongSum = good;
    // One flipped bit in the last byte touches only the stored checksum, so the data itself still
    // decodes.
    wrongSum.back() ^= 1;
    Bytes trailing = good;
    trailing.push_back(0);
    // The cases copy this before adding to it, because Bits and Code change the stream they are
    // called on.
    const Stream fixedHeader = Stream().Bits(1, 1).Bits(1, 2);
    // A dynamic block's header: 257 literal/length codes, one distance code, and four
    // code-length code lengths (for 16, 17, 18 and 0).
    const auto dynamic = [](uint32_t l16, uint32_t l17, uint32_t l18, uint32_t l0) {
        return Stream()
            .Bits(1, 1)
            .Bits(2, 2)
            .Bits(0, 5)
            .Bits(0, 5)
            .Bits(0, 4)
            .Bits(l16, 3)
            .Bits(l17, 3)
            .Bits(l18, 3)
            .Bits(l0, 3);
    };
    struct Case {
        const char* name;
        Bytes stream;
        // A fragment of the expected error text, so a stream refused for some other reason still
        // fails the test.
        const char* says;
    };
    // The code-length cases rest on counting. Three one-bit codes are one more than fit, and two
    // two-bit codes fill only half the space. Symbol 18 repeats zero 11 times plus its seven extra
    // bits, so 127 gives 138 and 109 gives 120. 138 + 120 = 258 fills exactly the 257 + 1 lengths
    // due, leaving symbol 256 without a code.
    const std::vector<Case> cases = {
        {"empty", {}, "ends before its header"},
        {"not zlib", {0x1F, 0x8B, 8, 0}, "header is wrong"},
        {"a header whose check fails", {0x78, 0x9D, 3, 0}, "header is wrong"},
        {"a preset dictionary", {0x78, 0xBB, 0, 0, 0, 0, 3, 0}, "preset dictionary"},
        {"the header alone", {0x78, 0x9C}, "ends early"},
        {"a wrong checksum", wrongSum, "checksum does not match"},
        {"no checksum", Bytes(good.begin(), good.end() - 4), "before its checksum"},
        {"data after the end", trailing, "data follows"},
        {"a block of type 3", Stream().Bits(1, 1).Bits(3, 2).Zlib(), "unknown type"},
        {"a stored length that fails its check",
         Stream().Bits(1, 3).Byte(5).Byte(0).Byte(0).Byte(0).Zlib(), "does not match its check"},
        {"a stored block cut short",
         Stream().Bits(1, 3).Byte(10).Byte(0).Byte(0xF5).Byte(0xFF).Byte('A').Zlib(), "ends early"},
        {"a distance before the start",
         Stream(fixedHeader).Code(kFixedA, 8).Code(kFixedLength3, 7).Code(1, 5).Zlib(),
         "further back than the output"},
        {"length code 286", Stream(fixedHeader).Code(0xC0 + 6, 8).Zlib(), "invalid length code"},
        {"distance code 30",
         Stream(fixedHeader).Code(kFixedA, 8).Code(kFixedLength3, 7).Code(30, 5).Zlib(),
         "invalid distance code"},
        {"too many literal/length codes", Stream().Bits(1, 1).Bits(2, 2).Bits(30, 5).Zlib(),
         "too many"},
        {"an over-subscribed code-length code", dynamic(1, 1, 1, 0).Zlib(), "over-subscribed"},
        {"an incomplete code-length code", dynamic(0, 0, 2, 2).Zlib(), "incomplete"},
        // 0 and 16 have one-bit codes, 0 and 1; the first length read is a repeat.
        {"a repeat before any length", dynamic(1, 0, 0, 1).Code(1, 1).Bits(0, 2).Zlib(),
         "no code length before it"},
        // 18 and 0 have one-bit codes, 1 and 0: 138 + 138 zeros where 258 lengths were due.
        {"a repeat past the last length",
         dynamic(0, 0, 1, 1).Code(1, 1).Bits(127, 7).Code(1, 1).Bits(127, 7).Zlib(),
         "runs past the last code length"},
        {"no end-of-block code",
         dynamic(0, 0, 1, 1).Code(1, 1).Bits(127, 7).Code(1, 1).Bits(109, 7).Zlib(),
         "no end-of-block code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inflated read = ZlibDecompress(c.stream, 1 << 20);
        EXPECT_EQ(read.status, Inflated::Status::Damaged);
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
        EXPECT_TRUE(read.bytes.empty());
    }
}

// Only the padding after the last block, in the byte before the checksum, may flip unnoticed.
TEST(DeflateTest, EveryCutIsRefusedAndNoFlippedBitGivesAnotherText) {
    const Bytes text =
        Text(process::ReadWhole(QUILLOW_TESTS_DIR "/platform/fixtures/save-document.json"));
    for (const Bytes& good : {ZlibCompress(text, Effort::Best), ZlibPack(text, 9)}) {
        for (size_t cut = 0; cut < good.size(); ++cut) {
            // The cut at 0 is the empty stream, and the longest one lacks just the last checksum
            // byte.
            const Inflated read = ZlibDecompress(Bytes(good.begin(), good.begin() + cut), 1 << 20);
            EXPECT_FALSE(read.ok()) << "cut at " << cut;
        }
        for (size_t bit = 0; bit < good.size() * 8; ++bit) {
            Bytes flipped = good;
            flipped[bit / 8] = static_cast<uint8_t>(flipped[bit / 8] ^ (1 << (bit % 8)));
            const Inflated read = ZlibDecompress(flipped, 1 << 20);
            // The last four bytes are the checksum, so size - 5 is the last deflate byte. A flip
            // there may hit padding and pass, but then the text must be unchanged.
            if (bit / 8 == good.size() - 5) {
                EXPECT_TRUE(!read.ok() || read.bytes == text) << "bit " << bit;
            } else {
                EXPECT_FALSE(read.ok()) << "bit " << bit;
            }
        }
    }
}

}  // namespace
}  // namespace quillow
