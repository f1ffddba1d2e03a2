#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillow {

// The zlib container (RFC 1950) around deflate (RFC 1951), written by us so that a program with
// no compression library (the browser build) still writes and reads the save text and PNG files
// that the zlib library writes and reads, and the other way round.

// The checksum a zlib stream ends with; `running` continues one over several pieces.
uint32_t Adler32(std::span<const uint8_t> bytes, uint32_t running = 1);
// The checksum of PNG chunks and of the save text (the polynomial zlib's crc32 uses).
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t running = 0);

// How long the compressor searches for repeats: Fast for large pictures, Best for small texts.
enum class Effort { Fast, Best };

// A whole zlib stream of `bytes` (dynamic or fixed Huffman blocks, or stored ones where those are
// smaller).
std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> bytes, Effort effort = Effort::Best);

struct Inflated {
    enum class Status { Ok, Damaged, TooLarge };
    Status status = Status::Damaged;
    // The whole output when Ok; empty otherwise.
    std::vector<uint8_t> bytes;
    // Why the stream was refused, in a few words; empty when Ok.
    std::string error;
    bool ok() const { return status == Status::Ok; }
};

// Reads one zlib stream that fills `stream` exactly (nothing may follow it) into at most `limit`
// bytes. Refused, with the reason: a damaged header or block, a code that is not a code, a
// distance further back than the output, a wrong checksum, a stream cut short, data after its end
// (Damaged), or an output that would pass `limit` (TooLarge). Never reads or writes outside its
// buffers, whatever the stream holds.
Inflated ZlibDecompress(std::span<const uint8_t> stream, size_t limit);

}  // namespace quillow
