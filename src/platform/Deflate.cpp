/*
 * Packs bytes into zlib streams and unpacks them, and computes Adler-32 and CRC-32 sums. On the
 * way in, Deflate walks the data with a Matcher, collects literals and matches as tokens, and
 * hands each batch to WriteBlock, which measures three block forms and writes the smallest through
 * a BitWriter. On the way out, ZlibDecompress checks the header, lets an Inflater read block after
 * block from a BitReader through DecodeTables, then compares the checksum. Both directions share
 * the SymbolTables and the code-length order, and number their codes the same way.
 */
#include "platform/Deflate.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillow {

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;
// The fixed code also gives lengths to symbols 286 and 287, but they stand for no match length, so
// they are neither counted here nor accepted by the reader.
constexpr int kLiteralCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr size_t kMaxDistance = 32768;
// A stored block gives its length in 16 bits, so longer data is split into pieces of at most this
// size.
constexpr size_t kMaxStored = 65535;

// The order in which a dynamic block lists the code-length code's own lengths.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// The base value and extra bits of each length code (257..285) and distance code (0..29).
struct SymbolTables {
    std::array<uint16_t, 29> lengthBase{};
    std::array<uint8_t, 29> lengthExtra{};
    std::array<uint16_t, 30> distanceBase{};
    std::array<uint8_t, 30> distanceExtra{};
    // Length 0..258 to its length code's index (0..28).
    std::array<uint8_t, kMaxMatch + 1> lengthIndex{};
    // Distance 1..32768 to its distance code, by (distance - 1) below 256 and by
    // (distance - 1) >> 7 above.
    std::array<uint8_t, 256> nearDistance{};
    std::array<uint8_t, 256> farDistance{};

    // Both halves are filled in two passes: first the bases and extra bits, then the reverse
    // lookups, which need the finished bases to know where each code's range ends.
    SymbolTables() {
        uint16_t base = 3;
        for (int i = 0; i < 28; ++i) {
            // Eight codes have no extra bits, then the number grows by one every four codes: index
            // 8 gets (8 - 4) / 4 = 1 and covers lengths 11 and 12, index 27 gets (27 - 4) / 4 = 5.
            lengthExtra[i] = static_cast<uint8_t>(i < 8 ? 0 : (i - 4) / 4);
            lengthBase[i] = base;
            base = static_cast<uint16_t>(base + (1 << lengthExtra[i]));
        }
        // The longest match has a code of its own without extra bits, outside the formula used for
        // the others.
        lengthBase[28] = 258;
        lengthExtra[28] = 0;
        for (int i = 0; i < 29; ++i) {
            // `end` is exclusive. Index 27 starts at 227 and its five extra bits would reach 258,
            // so it is cut short there to leave 258 to index 28.
            const int end = i == 27 ? 258 : (i == 28 ? 259 : lengthBase[i] + (1 << lengthExtra[i]));
            for (int len = lengthBase[i]; len < end; ++len) {
                lengthIndex[len] = static_cast<uint8_t>(i);
            }
        }
        uint32_t distance = 1;
        for (int i = 0; i < kDistanceCodes; ++i) {
            // Two codes share each number of extra bits from index 4 on: index 4 gets 4 / 2 - 1 =
            // 1 and covers distances 5 and 6, index 29 gets 13 and covers 24577 to 32768.
            distanceExtra[i] = static_cast<uint8_t>(i < 4 ? 0 : i / 2 - 1);
            distanceBase[i] = static_cast<uint16_t>(distance);
            distance += 1u << distanceExtra[i];
        }
        for (int i = 0; i < kDistanceCodes; ++i) {
            const uint32_t end = i + 1 < kDistanceCodes ? distanceBase[i + 1] : kMaxDistance + 1;
            for (uint32_t d = distanceBase[i]; d < end; ++d) {
                if (d <= 256) {
                    nearDistance[d - 1] = static_cast<uint8_t>(i);
                } else {
                    // From distance 257 on, each code covers a multiple of 128 distances, so no
                    // slot is shared by two codes. Distances 257 to 384 all give slot 2 and code
                    // 16; 385 gives slot 3 and code 17.
                    farDistance[(d - 1) >> 7] = static_cast<uint8_t>(i);
                }
            }
        }
    }

    // The distance must be from 1 to 32768; the subtraction of one makes zero an index far outside
    // the table.
    int DistanceCode(size_t distance) const {
        return distance <= 256 ? nearDistance[distance - 1] : farDistance[(distance - 1) >> 7];
    }
};

// Built on first use and then shared by the compressor and the decompressor, which only read it.
const SymbolTables& Tables() {
    static const SymbolTables tables;
    return tables;
}

// Canonical codes are numbered from their top bit, while the bit stream is filled from the low
// end, so a code is turned round before use: 110 in three bits becomes 011.
uint32_t Reverse(uint32_t code, int bits) {
    uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        out = (out << 1) | (code & 1);
        code >>= 1;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Compression

// Code lengths of at most `maxBits` for the symbols of `counts` that occur, with the smallest
// coded size (package-merge). A lone symbol gets length 1; none at all, no lengths.
std::vector<uint8_t> CodeLengths(std::span<const uint32_t> counts, int maxBits) {
    std::vector<uint8_t> lengths(counts.size(), 0);
    std::vector<uint32_t> used;
    for (uint32_t i = 0; i < counts.size(); ++i) {
        if (counts[i] != 0) {
            used.push_back(i);
        }
    }
    // Merging needs at least two symbols, and 2n - 2 below would be zero for one.
    if (used.size() <= 1) {
        for (uint32_t symbol : used) {
            lengths[symbol] = 1;
        }
        return lengths;
    }
    // Ties go by symbol number, so equal counts give the same lengths on every run.
    std::sort(used.begin(), used.end(), [&counts](uint32_t a, uint32_t b) {
        return counts[a] != counts[b] ? counts[a] < counts[b] : a < b;
    });
    // A node is a leaf (a symbol) or a package of two items of the level below.
    struct Node {
        // 64 bits, because a package adds up the counts of many symbols.
        uint64_t weight;
        int32_t symbol;
        int32_t left;
        int32_t right;
    };
    std::vector<Node> nodes;
    nodes.reserve(used.size() * static_cast<size_t>(maxBits + 1));
    // The first nodes are the leaves in ascending weight, so an index below `leaves` names both a
    // node and its rank. The merge below relies on this when it pushes `leaf` as a node index.
    for (uint32_t symbol : used) {
        nodes.push_back({counts[symbol], static_cast<int32_t>(symbol), -1, -1});
    }
    const size_t leaves = used.size();
    std::vector<int32_t> list(leaves);
    for (size_t i = 0; i < leaves; ++i) {
        list[i] = static_cast<int32_t>(i);
    }
    // Each round pairs neighbours of the previous list and merges those packages with all the
    // leaves again, in order of weight. Running maxBits - 1 rounds limits the nesting, and with it
    // the longest code, to maxBits. An odd item at the end of the list has no partner and is
    // dropped.
    for (int level = 1; level < maxBits; ++level) {
        std::vector<int32_t> merged;
        merged.reserve(leaves + list.size() / 2);
        size_t leaf = 0;
        size_t pair = 0;
        while (leaf < leaves || pair + 1 < list.size()) {
            const bool takeLeaf =
                pair + 1 >= list.size() ||
                (leaf < leaves &&
                 nodes[leaf].weight <= nodes[list[pair]].weight + nodes[list[pair + 1]].weight);
            if (takeLeaf) {
                merged.push_back(static_cast<int32_t>(leaf++));
            } else {
                nodes.push_back({nodes[list[pair]].weight + nodes[list[pair + 1]].weight, -1,
                                 list[pair], list[pair + 1]});
                merged.push_back(static_cast<int32_t>(nodes.size() - 1));
                pair += 2;
            }
        }
        list = std::move(merged);
    }
    // Each time a symbol appears among the first 2n - 2 items, its code grows by a bit.
    std::vector<int32_t> stack;
    // Opens the packages down to their leaves. With counts 1, 1 and 2, the first four items are
    // the three leaves and the package of the two light ones, so those get length 2 and the heavy
    // one length 1.
    for (size_t i = 0; i < 2 * leaves - 2; ++i) {
        stack.push_back(list[i]);
        while (!stack.empty()) {
            const Node& node = nodes[stack.back()];
            stack.pop_back();
            if (node.symbol >= 0) {
                ++lengths[node.symbol];
            } else {
                stack.push_back(node.left);
                stack.push_back(node.right);
            }
        }
    }
    return lengths;
}

// Lengths for a block's code where every decoder accepts them: a code with one symbol or none
// gets a second symbol, so that the code is complete.
std::vector<uint8_t> CompleteLengths(std::span<const uint32_t> counts, int maxBits) {
    std::vector<uint8_t> lengths = CodeLengths(counts, maxBits);
    const auto used = std::count_if(lengths.begin(), lengths.end(), [](uint8_t l) { return l; });
    // The added symbols have a count of zero, so they cost no bits in the block's data. With no
    // distances used, symbols 0 and 1 get one bit each.
    if (used < 2) {
        for (size_t i = 0, added = 0; i < lengths.size() && added < static_cast<size_t>(2 - used);
             ++i) {
            if (lengths[i] == 0) {
                lengths[i] = 1;
                ++added;
            }
        }
    }
    // From here the lengths fill the code space exactly, which Build demands of a code-length
    // code.
    return lengths;
}

// Canonical codes for `lengths`, bit-reversed as the stream carries them.
std::vector<uint16_t> CodesFor(std::span<const uint8_t> lengths) {
    std::array<uint16_t, kMaxCodeBits + 2> count{};
    for (uint8_t l : lengths) {
        ++count[l];
    }
    // Symbols of length zero have no code and must not push the numbering along.
    count[0] = 0;
    std::array<uint32_t, kMaxCodeBits + 2> next{};
    uint32_t code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        // The first code of a length follows the last one of the length before, with a zero bit
        // added. For lengths 1, 2, 2 the codes are 0, 10 and 11.
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i] != 0) {
            // Symbols of equal length take consecutive numbers in symbol order. Build assigns them
            // in the same order, which is what lets the lengths alone describe the code.
            codes[i] = static_cast<uint16_t>(Reverse(next[lengths[i]]++, lengths[i]));
        }
    }
    return codes;
}

// Collects bits from the low end up and passes on whole bytes. Between calls fewer than eight bits
// are pending, so a Put of up to 32 bits fits the buffer easily. It holds a reference to the
// output, which must outlive it.
class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // `bits` must have nothing set above `count`, or the excess would be mixed into the values
    // that follow. A count of zero writes nothing, which codes without extra bits rely on.
    void Put(uint32_t bits, int count) {
        buffer_ |= static_cast<uint64_t>(bits) << count_;
        count_ += count;
        while (count_ >= 8) {
            out_.push_back(static_cast<uint8_t>(buffer_));
            buffer_ >>= 8;
            count_ -= 8;
        }
    }
    // Fills the last byte with zero bits; on a byte boundary it adds nothing.
    void Align() {
        if (count_ > 0) {
            out_.push_back(static_cast<uint8_t>(buffer_));
        }
        buffer_ = 0;
        count_ = 0;
    }
    int pending() const { return count_; }
    std::vector<uint8_t>& out() { return out_; }

  private:
    std::vector<uint8_t>& out_;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

// A literal (distance 0) or a match of `value` bytes `distance` back.
struct Token {
    // For a literal this is the byte itself, for a match its length, 3 to 258.
    uint16_t value;
    uint16_t distance;
};

// Writes the tokens that stand for `raw` as one block in whichever form is smallest: dynamic
// codes, the fixed ones, or the bytes stored as they are.
void WriteBlock(const std::vector<Token>& tokens, std::span<const uint8_t> raw, bool last,
                BitWriter& writer) {
    const SymbolTables& t = Tables();
    std::array<uint32_t, kLiteralCodes> literalCounts{};
    std::array<uint32_t, kDistanceCodes> distanceCounts{};
    uint64_t extraBits = 0;
    for (const Token& token : tokens) {
        if (token.distance == 0) {
            ++literalCounts[token.value];
        } else {
            const int l = t.lengthIndex[token.value];
            const int d = t.DistanceCode(token.distance);
            ++literalCounts[257 + l];
            ++distanceCounts[d];
            extraBits += t.lengthExtra[l] + t.distanceExtra[d];
        }
    }
    // Each block ends with this symbol once, though no token stands for it, so it has to be
    // counted by hand to receive a code.
    literalCounts[kEndOfBlock] = 1;

    const std::vector<uint8_t> literalLengths = CompleteLengths(literalCounts, kMaxCodeBits);
    const std::vector<uint8_t> distanceLengths = CompleteLengths(distanceCounts, kMaxCodeBits);
    size_t literalUsed = kLiteralCodes;
    // Unused codes at the end are not sent. At least 257 lengths must go out because the header
    // stores the number minus 257, and that also keeps the end-of-block symbol in the list.
    while (literalUsed > 257 && literalLengths[literalUsed - 1] == 0) {
        --literalUsed;
    }
    size_t distanceUsed = kDistanceCodes;
    while (distanceUsed > 1 && distanceLengths[distanceUsed - 1] == 0) {
        --distanceUsed;
    }
    // The code lengths of both codes as one run-length coded sequence.
    std::vector<uint8_t> all(literalLengths.begin(), literalLengths.begin() + literalUsed);
    // The two lists are joined before runs are looked for, so one run may cross from the literal
    // lengths into the distance lengths. Inflater::Dynamic reads them back as one sequence for the
    // same reason.
    all.insert(all.end(), distanceLengths.begin(), distanceLengths.begin() + distanceUsed);
    struct Run {
        uint8_t symbol;
        uint8_t extra;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < all.size();) {
        const uint8_t value = all[i];
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == value) {
            ++run;
        }
        i += run;
        // Zeros have their own run symbols: 18 for 11 to 138 of them, 17 for 3 to 10. A run of 150
        // becomes 138 and 12, with extras 127 and 1.
        if (value == 0) {
            while (run >= 11) {
                const size_t n = std::min<size_t>(run, 138);
                runs.push_back({18, static_cast<uint8_t>(n - 11)});
                run -= n;
            }
            if (run >= 3) {
                runs.push_back({17, static_cast<uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            // Symbol 16 repeats the length before it, so a nonzero value is sent once first. Nine
            // eights become one 8, a repeat of six with extra 3, and two more plain 8s from the
            // loop below.
            runs.push_back({value, 0});
            --run;
            while (run >= 3) {
                const size_t n = std::min<size_t>(run, 6);
                runs.push_back({16, static_cast<uint8_t>(n - 3)});
                run -= n;
            }
        }
        for (; run > 0; --run) {
            runs.push_back({value, 0});
        }
    }
    std::array<uint32_t, 19> runCounts{};
    for (const Run& run : runs) {
        ++runCounts[run.symbol];
    }
    // This code's lengths are themselves sent in three bits each, hence the limit of seven.
    const std::vector<uint8_t> runLengths = CompleteLengths(runCounts, kMaxCodeLengthBits);
    size_t runCodesSent = 19;
    // The order puts rarely used lengths last, so the zeros at the end can be left out. The header
    // stores the number minus 4, which makes four the least.
    while (runCodesSent > 4 && runLengths[kCodeLengthOrder[runCodesSent - 1]] == 0) {
        --runCodesSent;
    }

    // Three bits of block header, 5 + 5 + 4 bits for the three counts, and three for each code
    // length sent. The sums must agree with what is written further down, or the choice of form is
    // no longer the smallest.
    uint64_t dynamicBits = 3 + 14 + 3 * runCodesSent + extraBits;
    for (int s = 0; s < 19; ++s) {
        dynamicBits += static_cast<uint64_t>(runCounts[s]) * runLengths[s];
    }
    // The extra bits that follow the run symbols 16, 17 and 18.
    dynamicBits += 2ull * runCounts[16] + 3ull * runCounts[17] + 7ull * runCounts[18];
    uint64_t fixedBits = 3 + extraBits;
    const auto fixedLength = [](int s) { return s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8; };
    for (int s = 0; s < kLiteralCodes; ++s) {
        dynamicBits += static_cast<uint64_t>(literalCounts[s]) * literalLengths[s];
        fixedBits += static_cast<uint64_t>(literalCounts[s]) * fixedLength(s);
    }
    for (int s = 0; s < kDistanceCodes; ++s) {
        dynamicBits += static_cast<uint64_t>(distanceCounts[s]) * distanceLengths[s];
        fixedBits += static_cast<uint64_t>(distanceCounts[s]) * 5;
    }
    // Rounds up, and an empty block still needs one piece: 65536 bytes take two.
    const uint64_t storedPieces = std::max<uint64_t>(1, (raw.size() + kMaxStored - 1) / kMaxStored);
    // Each piece costs three header bits, up to seven bits of padding and 32 bits for the length
    // and its complement. The padding is taken at its worst, so this is an upper bound.
    const uint64_t storedBits = storedPieces * (3 + 7 + 32) + 8ull * raw.size();

    if (storedBits < dynamicBits && storedBits < fixedBits) {
        for (uint64_t piece = 0; piece < storedPieces; ++piece) {
            const size_t begin = piece * kMaxStored;
            const size_t size = std::min(kMaxStored, raw.size() - begin);
            // The low bit marks the last block and the two above it are the type, zero for stored.
            // Only the last piece of a last block may carry the mark, since the reader stops
            // there.
            writer.Put(last && piece + 1 == storedPieces ? 1 : 0, 3);
            writer.Align();
            writer.Put(static_cast<uint32_t>(size), 16);
            // The complement of the length; Inflater::Stored refuses a block where the two
            // disagree.
            writer.Put(static_cast<uint32_t>(~size & 0xFFFF), 16);
            // Goes round the bit buffer, which is empty here: Align cleared it and the 32 bits
            // since then left as whole bytes.
            writer.out().insert(writer.out().end(), raw.begin() + begin,
                                raw.begin() + begin + size);
        }
        return;
    }

    std::vector<uint8_t> lit;
    std::vector<uint8_t> dist;
    // On a tie the fixed codes win, which spares the reader from building tables.
    if (fixedBits <= dynamicBits) {
        writer.Put(last ? 1 : 0, 1);
        writer.Put(1, 2);
        // All 288 symbols are needed, though 286 and 287 are never written, because they count in
        // the numbering. The 7-bit codes number 24, so 8-bit ones start at 48; there are 152 of
        // those, so 9-bit ones start at (48 + 152) * 2 = 400.
        lit.resize(288);
        for (int s = 0; s < 288; ++s) {
            lit[s] = static_cast<uint8_t>(fixedLength(s));
        }
        dist.assign(kDistanceCodes, 5);
    } else {
        writer.Put(last ? 1 : 0, 1);
        writer.Put(2, 2);
        writer.Put(static_cast<uint32_t>(literalUsed - 257), 5);
        writer.Put(static_cast<uint32_t>(distanceUsed - 1), 5);
        writer.Put(static_cast<uint32_t>(runCodesSent - 4), 4);
        // Sent in the special order, not by symbol, so that the trimming above removes the right
        // entries.
        for (size_t i = 0; i < runCodesSent; ++i) {
            writer.Put(runLengths[kCodeLengthOrder[i]], 3);
        }
        const std::vector<uint16_t> runCodes = CodesFor(runLengths);
        for (const Run& run : runs) {
            writer.Put(runCodes[run.symbol], runLengths[run.symbol]);
            if (run.symbol == 16) {
                writer.Put(run.extra, 2);
            } else if (run.symbol == 17) {
                writer.Put(run.extra, 3);
            } else if (run.symbol == 18) {
                writer.Put(run.extra, 7);
            }
        }
        lit = literalLengths;
        dist = distanceLengths;
    }
    const std::vector<uint16_t> litCodes = CodesFor(lit);
    const std::vector<uint16_t> distCodes = CodesFor(dist);
    for (const Token& token : tokens) {
        if (token.distance == 0) {
            writer.Put(litCodes[token.value], lit[token.value]);
            continue;
        }
        const int l = t.lengthIndex[token.value];
        const int d = t.DistanceCode(token.distance);
        // A match is written as length code, length extra bits, distance code, distance extra
        // bits. Length 12 at distance 6 is code 265 with extra 1, then distance code 4 with extra
        // 1. Inflater::Codes reads in this same order.
        writer.Put(litCodes[257 + l], lit[257 + l]);
        writer.Put(token.value - t.lengthBase[l], t.lengthExtra[l]);
        writer.Put(distCodes[d], dist[d]);
        writer.Put(token.distance - t.distanceBase[d], t.distanceExtra[d]);
    }
    writer.Put(litCodes[kEndOfBlock], lit[kEndOfBlock]);
}

// Finds repeats through chains of earlier places that start with the same three bytes.
class Matcher {
  public:
    struct Match {
        size_t length = 0;
        size_t distance = 0;
    };

    // `maxChain` limits how many earlier places are tried for each search, and a match of
    // `niceLength` bytes ends the search at once. The data is not copied and must outlive the
    // matcher. For 1000 bytes both tables get 1024 entries.
    Matcher(std::span<const uint8_t> data, int maxChain, size_t niceLength)
        : data_(data), maxChain_(maxChain), nice_(niceLength) {
        // Tables no larger than the input needs: a short save text is packed in a fraction of
        // the time it would take to clear tables for a whole window.
        while (hashBits_ < kMaxHashBits && (size_t{1} << hashBits_) < data.size()) {
            ++hashBits_;
        }
        size_t window = 256;
        while (window < kMaxDistance && window < data.size()) {
            window <<= 1;
        }
        // The window is a power of two, so `pos & mask_` picks a slot in a ring without a
        // division.
        mask_ = window - 1;
        head_.assign(size_t{1} << hashBits_, -1);
        previous_.assign(window, -1);
    }

    // Positions must be inserted in ascending order, without gaps if later searches are to find
    // every repeat. The last two bytes of the data have no three-byte start and are skipped.
    void Insert(size_t pos) {
        if (pos + kMinMatch > data_.size()) {
            return;
        }
        const uint32_t h = Hash(pos);
        // The old head becomes this position's link before it is replaced; the other order would
        // lose the chain.
        previous_[pos & mask_] = head_[h];
        head_[h] = static_cast<int64_t>(pos);
    }

    // The longest match at `pos` longer than `atLeast` bytes, if any (before `pos` is inserted).
    Match Longest(size_t pos, size_t atLeast) const {
        Match best;
        const size_t most = std::min(kMaxMatch, data_.size() - pos);
        // Guards the hash, which reads three bytes from `pos`, and leaves early when nothing
        // longer than `atLeast` can fit.
        if (most < kMinMatch || atLeast >= most) {
            return best;
        }
        size_t bestLength = std::max(atLeast, kMinMatch - 1);
        const uint8_t* here = data_.data() + pos;
        int64_t candidate = head_[Hash(pos)];
        for (int chain = maxChain_; candidate >= 0 && chain > 0; --chain) {
            const size_t distance = pos - static_cast<size_t>(candidate);
            // The chain leads ever further back, so once one place is too far the rest are too.
            if (distance > kMaxDistance) {
                break;
            }
            const uint8_t* there = data_.data() + candidate;
            // A candidate can only beat the best if it also matches at index bestLength, so that
            // byte is tested first and most losers are dropped cheaply. The index stays below
            // `most`, because the loop ends once a match reaches `most`.
            if (there[bestLength] == here[bestLength] && there[0] == here[0]) {
                size_t length = 0;
                // The earlier place may run into the current one. In "aaaaa" the search at
                // position 1 finds four bytes at distance 1, which the reader rebuilds by copying
                // byte by byte.
                while (length < most && there[length] == here[length]) {
                    ++length;
                }
                if (length > bestLength) {
                    bestLength = length;
                    best = {length, distance};
                    if (length >= nice_ || length == most) {
                        break;
                    }
                }
            }
            const int64_t next = previous_[static_cast<size_t>(candidate) & mask_];
            // Links must lead strictly backwards; one that does not ends the search, so the loop
            // cannot go round in circles.
            if (next >= candidate) {
                break;
            }
            candidate = next;
        }
        return best;
    }

  private:
    static constexpr int kMaxHashBits = 15;

    // Different bytes may share a hash, so Longest compares the data itself. The shift leaves
    // hashBits_ bits, which keeps the result inside head_.
    uint32_t Hash(size_t pos) const {
        const uint32_t v =
            data_[pos] | (uint32_t{data_[pos + 1]} << 8) | (uint32_t{data_[pos + 2]} << 16);
        return (v * 2654435761u) >> (32 - hashBits_);
    }

    std::span<const uint8_t> data_;
    int maxChain_;
    size_t nice_;
    int hashBits_ = 8;
    size_t mask_ = 0;
    // The newest position for each hash, or -1 for none.
    std::vector<int64_t> head_;
    // For each position in the window, the one before it with the same hash.
    std::vector<int64_t> previous_;
};

// Appends the packed blocks to `out` without a header or checksum. Best effort follows long chains
// and tries lazy matching; otherwise each search tries at most 16 places and takes the first match
// worth having.
void Deflate(std::span<const uint8_t> data, Effort effort, std::vector<uint8_t>& out) {
    const bool best = effort == Effort::Best;
    Matcher matcher(data, best ? 4096 : 16, best ? kMaxMatch : 64);
    // A short match far back costs more bits than its three literals.
    const auto worth = [](const Matcher::Match& m) {
        return m.length > kMinMatch || (m.length == kMinMatch && m.distance <= 4096);
    };
    constexpr size_t kBlockTokens = 1 << 15;
    BitWriter writer(out);
    std::vector<Token> tokens;
    tokens.reserve(kBlockTokens + 1);
    size_t blockStart = 0;
    size_t pos = 0;
    while (pos < data.size()) {
        Matcher::Match match = matcher.Longest(pos, 0);
        // Inserted after the search, so that a position never finds itself at distance zero.
        matcher.Insert(pos);
        if (!worth(match)) {
            match = {};
        }
        // Lazy matching: a longer match one byte on is worth a literal first.
        while (best && match.length != 0 && match.length < kMaxMatch && pos + 1 < data.size()) {
            // Searching with the present length as the floor makes the result either longer or
            // empty. A longer one has at least four bytes, so it need not pass `worth` again.
            const Matcher::Match next = matcher.Longest(pos + 1, match.length);
            if (next.length <= match.length) {
                break;
            }
            tokens.push_back({data[pos], 0});
            ++pos;
            matcher.Insert(pos);
            match = next;
        }
        if (match.length != 0) {
            tokens.push_back(
                {static_cast<uint16_t>(match.length), static_cast<uint16_t>(match.distance)});
            // Starts at 1 because `pos` itself is already in the chains, whether from the first
            // insert or from the lazy loop.
            for (size_t i = 1; i < match.length; ++i) {
                matcher.Insert(pos + i);
            }
            pos += match.length;
        } else {
            tokens.push_back({data[pos], 0});
            ++pos;
        }
        // Tested only between tokens, so the raw span handed over covers exactly the bytes its
        // tokens stand for. If the data ends here too, this block is marked as the last.
        if (tokens.size() >= kBlockTokens) {
            WriteBlock(tokens, data.subspan(blockStart, pos - blockStart), pos == data.size(),
                       writer);
            tokens.clear();
            blockStart = pos;
        }
    }
    // Empty input still needs one block with an end-of-block symbol, which comes out as the bytes
    // 03 00. If the loop has already written the last block, blockStart is past zero and nothing
    // is added.
    if (!tokens.empty() || blockStart == 0) {
        WriteBlock(tokens, data.subspan(blockStart), true, writer);
    }
    writer.Align();
}

// ---------------------------------------------------------------------------------------------
// Decompression

class BitReader {
  public:
    explicit BitReader(std::span<const uint8_t> in) : in_(in) {}

    // Reads `n` (at most 32) bits; false when the input ends first.
    bool Read(int n, uint32_t& value) {
        if (count_ < n) {
            Refill();
            if (count_ < n) {
                return false;
            }
        }
        value = static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1));
        Drop(n);
        return true;
    }
    // The next `n` (at most 32) bits, as zeros past the end of the input.
    uint32_t Peek(int n) {
        // The caller must compare with held() before trusting the bits, since padding looks the
        // same as real zeros.
        if (count_ < n) {
            Refill();
        }
        return static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1));
    }
    int held() const { return count_; }
    void Drop(int n) {
        buffer_ >>= n;
        count_ -= n;
    }
    // Skips to the next whole byte and hands back the bytes held, so that what follows is read
    // straight from the input.
    void AlignToByte() {
        // Refill loads whole bytes, so the remainder is what is left of a byte partly read. With
        // eight bytes loaded and three bits used, 61 are held: five are dropped, seven bytes go
        // back, and pos_ becomes 1.
        Drop(count_ % 8);
        pos_ -= static_cast<size_t>(count_ / 8);
        buffer_ = 0;
        count_ = 0;
    }
    // The bytes not yet read; only after AlignToByte.
    std::span<const uint8_t> rest() const { return in_.subspan(pos_); }
    void Skip(size_t n) { pos_ += n; }

  private:
    void Refill() {
        // Up to 56 held bits leave room for one more byte in 64, so after a refill at least 57
        // bits are held unless the input ran out.
        while (count_ <= 56 && pos_ < in_.size()) {
            buffer_ |= static_cast<uint64_t>(in_[pos_++]) << count_;
            count_ += 8;
        }
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

constexpr int kFastBits = 9;

// A prefix code for reading: a table for codes of up to kFastBits bits, and the canonical
// counts and symbols for the longer ones.
struct DecodeTable {
    // Indexed by the next nine bits; an entry is symbol * 16 + length. Zero means no code this
    // short fits, as a real entry has a length of at least 1.
    std::array<uint16_t, 1 << kFastBits> fast{};
    std::array<uint16_t, kMaxCodeBits + 1> count{};
    std::array<uint16_t, 288> symbols{};
};

enum class Kind { CodeLengths, Literals, Distances };

// Builds `table` from code lengths; the reason when they make no usable code. Literal/length and
// distance codes may be incomplete only when they have one symbol of one bit, and a distance code
// may have no symbols at all; the code-length code must be complete. These are the zlib library's
// own rules, so that neither reads a stream the other refuses.
const char* Build(std::span<const uint8_t> lengths, DecodeTable& table, Kind kind) {
    table = DecodeTable{};
    for (uint8_t l : lengths) {
        ++table.count[l];
    }
    // Zero means the symbol is unused, so those entries must not take part in the numbering.
    table.count[0] = 0;
    int total = 0;
    int left = 1;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        total += table.count[bits];
        // `left` is the number of codes still free at this length. Lengths 1, 2, 2 give 1, then 0,
        // a complete code; three codes of length 1 would give -1.
        left = (left << 1) - table.count[bits];
        if (left < 0) {
            return "an over-subscribed code";
        }
    }
    // Such a block may hold literals alone. The table stays empty, so any attempt to decode a
    // distance from it fails.
    if (total == 0) {
        return kind == Kind::Distances ? nullptr : "a code with no symbols";
    }
    if (left > 0 && (kind == Kind::CodeLengths || !(total == 1 && table.count[1] == 1))) {
        return "an incomplete code";
    }
    std::array<uint16_t, kMaxCodeBits + 2> offset{};
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        // Where the symbols of each length begin in `symbols`, which is sorted by length and then
        // by symbol. The extra element takes the write past the longest length.
        offset[bits + 1] = static_cast<uint16_t>(offset[bits] + table.count[bits]);
    }
    std::array<uint32_t, kMaxCodeBits + 1> next{};
    uint32_t code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        code = (code + (bits > 1 ? table.count[bits - 1] : 0)) << 1;
        next[bits] = code;
    }
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const int bits = lengths[symbol];
        if (bits == 0) {
            continue;
        }
        table.symbols[offset[bits]++] = static_cast<uint16_t>(symbol);
        const uint32_t reversed = Reverse(next[bits]++, bits);
        if (bits <= kFastBits) {
            // The bits after a short code can be anything, so each index with the code in its low
            // bits gets the entry. A code of three bits fills 512 / 8 = 64 entries.
            for (uint32_t i = reversed; i < (1u << kFastBits); i += 1u << bits) {
                table.fast[i] = static_cast<uint16_t>((symbol << 4) | static_cast<size_t>(bits));
            }
        }
    }
    return nullptr;
}

constexpr int kNoCode = -1;
constexpr int kEnded = -2;

// The next symbol, kNoCode for bits that are no code, or kEnded when the input ends first.
int Decode(BitReader& bits, const DecodeTable& table) {
    const uint32_t peek = bits.Peek(kMaxCodeBits);
    const int held = bits.held();
    const uint16_t entry = table.fast[peek & ((1u << kFastBits) - 1)];
    if (entry != 0) {
        const int length = entry & 15;
        // The match may rest on padding zeros, so a code longer than the bits held means the input
        // has ended.
        if (length > held) {
            return kEnded;
        }
        bits.Drop(length);
        return entry >> 4;
    }
    // Codes of one length are consecutive numbers, the first of each length following on from
    // the last of the length before.
    uint32_t code = 0;
    uint32_t first = 0;
    uint32_t index = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
        if (length > held) {
            return kEnded;
        }
        // Takes the bits one at a time from the low end and rebuilds the code in its unreversed
        // form, in which the comparison with `first` works.
        code |= (peek >> (length - 1)) & 1;
        const uint32_t count = table.count[length];
        if (code < first + count) {
            bits.Drop(length);
            return table.symbols[index + (code - first)];
        }
        // Moves past this length's symbols and on to the first code of the next length. With
        // lengths 1, 2, 2, length 2 starts at code 2 and index 1.
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    // Only an incomplete or empty code gets here, because in a complete one fifteen bits contain
    // some code.
    return kNoCode;
}

const DecodeTable& FixedLiterals() {
    static const DecodeTable table = [] {
        std::array<uint8_t, 288> lengths{};
        for (int s = 0; s < 288; ++s) {
            lengths[s] = static_cast<uint8_t>(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
        }
        DecodeTable t;
        // The result needs no check: these constant lengths fill the code space exactly.
        Build(lengths, t, Kind::Literals);
        return t;
    }();
    return table;
}

const DecodeTable& FixedDistances() {
    static const DecodeTable table = [] {
        // All 32 five-bit codes, so that the code is complete; 30 and 31 are refused when read.
        std::array<uint8_t, 32> lengths{};
        lengths.fill(5);
        DecodeTable t;
        Build(lengths, t, Kind::Distances);
        return t;
    }();
    return table;
}

// Reads the blocks in turn and appends to `out_`, which doubles as the window for matches. Its
// size must not start above `limit_`; each append checks first, so `limit_ - out_.size()` cannot
// wrap round.
class Inflater {
  public:
    Inflater(std::span<const uint8_t> deflated, size_t limit, std::vector<uint8_t>& out)
        : bits_(deflated), limit_(limit), out_(out) {}

    // Empty when the stream was read to its last block; otherwise why it was refused.
    std::string Run() {
        bool last = false;
        while (!last) {
            uint32_t header = 0;
            if (!bits_.Read(3, header)) {
                return kEndsEarly;
            }
            // The lowest bit marks the last block, the two above it give the type.
            last = (header & 1) != 0;
            std::string why;
            switch (header >> 1) {
                case 0:
                    why = Stored();
                    break;
                case 1:
                    why = Codes(FixedLiterals(), FixedDistances());
                    break;
                case 2:
                    why = Dynamic();
                    break;
                default:
                    why = "a block of unknown type";
                    break;
            }
            if (!why.empty()) {
                return why;
            }
        }
        return {};
    }

    bool tooLarge() const { return tooLarge_; }
    BitReader& bits() { return bits_; }

  private:
    static constexpr const char* kEndsEarly = "the stream ends early";

    std::string TooLarge() {
        tooLarge_ = true;
        return "the output passes " + std::to_string(limit_) + " bytes";
    }

    std::string Stored() {
        // The rest of the current byte is padding, and bytes read ahead must be handed back before
        // the data is copied straight from the input.
        bits_.AlignToByte();
        const std::span<const uint8_t> rest = bits_.rest();
        if (rest.size() < 4) {
            return kEndsEarly;
        }
        const size_t length = rest[0] | (size_t{rest[1]} << 8);
        const size_t check = rest[2] | (size_t{rest[3]} << 8);
        if (length != (~check & 0xFFFF)) {
            return "a stored block's length does not match its check";
        }
        if (rest.size() - 4 < length) {
            return kEndsEarly;
        }
        if (length > limit_ - out_.size()) {
            return TooLarge();
        }
        out_.insert(out_.end(), rest.begin() + 4, rest.begin() + 4 + length);
        // The copied bytes never passed through the bit buffer, so the reader has to be moved on
        // by hand.
        bits_.Skip(4 + length);
        return {};
    }

    std::string Dynamic() {
        uint32_t literals = 0;
        uint32_t distances = 0;
        uint32_t runCodes = 0;
        if (!bits_.Read(5, literals) || !bits_.Read(5, distances) || !bits_.Read(4, runCodes)) {
            return kEndsEarly;
        }
        literals += 257;
        distances += 1;
        runCodes += 4;
        // The 5-bit fields could ask for up to 288 and 32 codes. This limit also keeps the total
        // within the `lengths` array.
        if (literals > kLiteralCodes || distances > kDistanceCodes) {
            return "too many literal/length or distance codes";
        }
        // Lengths that are not sent stay zero, matching the ones WriteBlock trims.
        std::array<uint8_t, 19> runLengths{};
        for (uint32_t i = 0; i < runCodes; ++i) {
            uint32_t length = 0;
            if (!bits_.Read(3, length)) {
                return kEndsEarly;
            }
            runLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(length);
        }
        DecodeTable runTable;
        if (const char* why = Build(runLengths, runTable, Kind::CodeLengths)) {
            return std::string(why) + " for the code lengths";
        }
        std::array<uint8_t, kLiteralCodes + kDistanceCodes> lengths{};
        const uint32_t total = literals + distances;
        for (uint32_t i = 0; i < total;) {
            const int symbol = Decode(bits_, runTable);
            if (symbol == kEnded) {
                return kEndsEarly;
            }
            if (symbol == kNoCode) {
                return "an invalid code-length code";
            }
            if (symbol < 16) {
                lengths[i++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t value = 0;
            uint32_t repeat = 0;
            bool read = false;
            if (symbol == 16) {
                if (i == 0) {
                    return "a repeat with no code length before it";
                }
                // The length before may belong to the literal list while the repeat falls in the
                // distance list; both are one sequence here.
                value = lengths[i - 1];
                read = bits_.Read(2, repeat);
                repeat += 3;
            } else if (symbol == 17) {
                read = bits_.Read(3, repeat);
                repeat += 3;
            } else {
                read = bits_.Read(7, repeat);
                repeat += 11;
            }
            if (!read) {
                return kEndsEarly;
            }
            // Compared with what is left, before the fill, so that a repeat cannot write past the
            // lengths announced.
            if (repeat > total - i) {
                return "a repeat runs past the last code length";
            }
            std::fill_n(lengths.begin() + i, repeat, value);
            i += repeat;
        }
        // Without this code the block could never end properly. Index 256 is covered, as there are
        // at least 257 literal lengths.
        if (lengths[kEndOfBlock] == 0) {
            return "a block with no end-of-block code";
        }
        DecodeTable literalTable;
        if (const char* why =
                Build(std::span(lengths.data(), literals), literalTable, Kind::Literals)) {
            return std::string(why) + " for literals and lengths";
        }
        DecodeTable distanceTable;
        // The distance lengths start right after the literal lengths that were sent, not at a
        // fixed place.
        if (const char* why = Build(std::span(lengths.data() + literals, distances), distanceTable,
                                    Kind::Distances)) {
            return std::string(why) + " for distances";
        }
        return Codes(literalTable, distanceTable);
    }

    std::string Codes(const DecodeTable& literals, const DecodeTable& distances) {
        const SymbolTables& t = Tables();
        while (true) {
            int symbol = Decode(bits_, literals);
            if (symbol < 0) {
                return symbol == kEnded ? kEndsEarly : "an invalid literal/length code";
            }
            if (symbol < kEndOfBlock) {
                if (out_.size() >= limit_) {
                    return TooLarge();
                }
                out_.push_back(static_cast<uint8_t>(symbol));
                continue;
            }
            if (symbol == kEndOfBlock) {
                return {};
            }
            symbol -= 257;
            // Symbols 286 and 287 exist in the fixed code and would index past the length tables.
            if (symbol >= 29) {
                return "an invalid length code";
            }
            uint32_t extra = 0;
            if (!bits_.Read(t.lengthExtra[symbol], extra)) {
                return kEndsEarly;
            }
            const size_t length = t.lengthBase[symbol] + extra;
            const int code = Decode(bits_, distances);
            if (code == kEnded) {
                return kEndsEarly;
            }
            // Covers the fixed codes 30 and 31, which have no entry in the distance tables.
            if (code == kNoCode || code >= kDistanceCodes) {
                return "an invalid distance code";
            }
            if (!bits_.Read(t.distanceExtra[code], extra)) {
                return kEndsEarly;
            }
            const size_t distance = t.distanceBase[code] + extra;
            // A match may only refer to bytes already produced, in this block or an earlier one.
            if (distance > out_.size()) {
                return "a distance further back than the output";
            }
            if (length > limit_ - out_.size()) {
                return TooLarge();
            }
            // Kept as an index, not a pointer, because the resize may move the buffer.
            const size_t from = out_.size() - distance;
            const size_t at = out_.size();
            out_.resize(at + length);
            // Byte by byte: a match may overlap the bytes it is itself writing.
            for (size_t i = 0; i < length; ++i) {
                out_[at + i] = out_[from + i];
            }
        }
    }

    BitReader bits_;
    size_t limit_;
    std::vector<uint8_t>& out_;
    bool tooLarge_ = false;
};

uint32_t BigEndian32(std::span<const uint8_t> b) {
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

}  // namespace

// Feeding one part's result in as `running` for the next gives the sum of the whole. The low half
// is the sum of the bytes, the high half the sum of those sums: from a running value of 1, the
// byte 97 makes both halves 98.
uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t running) {
    constexpr uint32_t kBase = 65521;
    // The most bytes that can be summed before `b` could overflow 32 bits.
    constexpr size_t kRun = 5552;
    uint32_t a = running & 0xFFFF;
    uint32_t b = running >> 16;
    while (!bytes.empty()) {
        const size_t n = std::min(kRun, bytes.size());
        for (size_t i = 0; i < n; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= kBase;
        b %= kBase;
        bytes = bytes.subspan(n);
    }
    return (b << 16) | a;
}

// Works a byte at a time from a table built on first use. The value is inverted on entry and again
// on return, so the two cancel between calls and a sum can be continued over several parts. Empty
// input returns `running` unchanged.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t running) {
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        return table;
    }();
    uint32_t crc = ~running;
    for (uint8_t byte : bytes) {
        crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> bytes, Effort effort) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size() / 2 + 64);
    // Deflate with a 32 KiB window, and the level it was made at (2 = default, 3 = smallest).
    const uint32_t cmf = 0x78;
    uint32_t flg = (effort == Effort::Best ? 3u : 1u) << 6;
    // Raises the low bits until the two header bytes, read as one number, divide by 31. For the
    // level 1 header 30784 leaves 1, so 30 is added and the second byte becomes 0x5E; for Best it
    // becomes 0xDA.
    flg += 31 - (cmf * 256 + flg) % 31;
    out.push_back(static_cast<uint8_t>(cmf));
    out.push_back(static_cast<uint8_t>(flg));
    Deflate(bytes, effort, out);
    // Taken over the unpacked bytes and written with the highest byte first, as BigEndian32 reads
    // it back.
    const uint32_t sum = Adler32(bytes);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(sum >> shift));
    }
    return out;
}

// Accepts exactly one complete stream of at most `limit` output bytes. Any refusal gives a status
// and a reason but no partial output.
Inflated ZlibDecompress(std::span<const uint8_t> stream, size_t limit) {
    Inflated result;
    const auto refuse = [&result](std::string why, Inflated::Status status) {
        result.status = status;
        result.error = std::move(why);
        result.bytes.clear();
        result.bytes.shrink_to_fit();
        return std::move(result);
    };
    if (stream.size() < 2) {
        return refuse("the stream ends before its header", Inflated::Status::Damaged);
    }
    const uint32_t cmf = stream[0];
    const uint32_t flg = stream[1];
    // The method must be 8, the window at most 32 KiB, and the header must divide by 31.
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0) {
        return refuse("not a zlib stream (its header is wrong)", Inflated::Status::Damaged);
    }
    if ((flg & 0x20) != 0) {
        return refuse("the stream needs a preset dictionary", Inflated::Status::Damaged);
    }
    // A first guess that grows with the input and stays within the limit, so a large limit alone
    // reserves little.
    result.bytes.reserve(std::min(limit, std::max<size_t>(stream.size() * 4, 4096)));
    Inflater inflater(stream.subspan(2), limit, result.bytes);
    if (std::string why = inflater.Run(); !why.empty()) {
        return refuse(std::move(why),
                      inflater.tooLarge() ? Inflated::Status::TooLarge : Inflated::Status::Damaged);
    }
    BitReader& bits = inflater.bits();
    // The last block may end inside a byte and the reader may have taken in part of the checksum,
    // so both are put right before the rest is looked at.
    bits.AlignToByte();
    const std::span<const uint8_t> rest = bits.rest();
    if (rest.size() < 4) {
        return refuse("the stream ends before its checksum", Inflated::Status::Damaged);
    }
    if (BigEndian32(rest) != Adler32(result.bytes)) {
        return refuse("the checksum does not match the data", Inflated::Status::Damaged);
    }
    // Checked last, so a stream with a wrong checksum is reported as such even when extra bytes
    // follow.
    if (rest.size() > 4) {
        return refuse("data follows the end of the stream", Inflated::Status::Damaged);
    }
    result.status = Inflated::Status::Ok;
    return result;
}

}  // namespace quillow
