#include <zlib.h>

#include <span>
#include <vector>

#include "FuzzTarget.h"
#include "platform/Deflate.h"

// A zlib stream as a pasted save line or a PNG file carries it. Our inflate must agree with the
// zlib library on every stream: what one reads whole the other reads to the same bytes. And any
// input, taken as plain data, must come back from our compressor unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillow;
    constexpr size_t kLimit = 1 << 20;
    const std::span<const uint8_t> input(data, size);

    const Inflated ours = ZlibDecompress(input, kLimit);
    std::vector<uint8_t> theirs(kLimit);
    uLongf produced = theirs.size();
    uLong consumed = size;
    const int status = uncompress2(theirs.data(), &produced, data, &consumed);
    // zlib leaves what follows a stream unread; we refuse it.
    const bool zlibWhole = status == Z_OK && consumed == size;
    if (ours.ok() != zlibWhole) {
        __builtin_trap();
    }
    if (ours.ok() && (ours.bytes.size() != produced ||
                      !std::equal(ours.bytes.begin(), ours.bytes.end(), theirs.begin()))) {
        __builtin_trap();
    }
    if (ours.status == Inflated::Status::TooLarge && status == Z_OK) {
        __builtin_trap();
    }

    for (const Effort effort : {Effort::Fast, Effort::Best}) {
        const std::vector<uint8_t> packed = ZlibCompress(input, effort);
        const Inflated back = ZlibDecompress(packed, size);
        uLongf unpackedSize = theirs.size();
        if (!back.ok() || back.bytes.size() != size ||
            !std::equal(back.bytes.begin(), back.bytes.end(), input.begin()) ||
            uncompress(theirs.data(), &unpackedSize, packed.data(), packed.size()) != Z_OK ||
            unpackedSize != size || !std::equal(input.begin(), input.end(), theirs.begin())) {
            __builtin_trap();
        }
    }
    return 0;
}
