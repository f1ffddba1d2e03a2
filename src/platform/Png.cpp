#include <array>
#include <cstring>

#include "platform/Services.h"

namespace quillow {

namespace {

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t n) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void Put32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    Put32(out, Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// Inflate (RFC 1951): stored, fixed and dynamic Huffman blocks.
class Inflater {
  public:
    Inflater(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Run(std::vector<uint8_t>& out) {
        bool last = false;
        while (!last) {
            int bfinal = Bits(1);
            int type = Bits(2);
            if (bfinal < 0 || type < 0) {
                return false;
            }
            last = bfinal == 1;
            if (type == 0) {
                bitCount_ = 0;
                if (pos_ + 4 > size_) {
                    return false;
                }
                const unsigned len = data_[pos_] | (data_[pos_ + 1] << 8);
                const unsigned nlen = data_[pos_ + 2] | (data_[pos_ + 3] << 8);
                pos_ += 4;
                if ((len ^ 0xFFFFu) != nlen || pos_ + len > size_) {
                    return false;
                }
                out.insert(out.end(), data_ + pos_, data_ + pos_ + len);
                pos_ += len;
            } else if (type == 1 || type == 2) {
                Huffman lit, dist;
                if (type == 1) {
                    std::array<uint8_t, 288> l{};
                    for (int i = 0; i < 288; ++i) {
                        l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
                    }
                    std::array<uint8_t, 30> d{};
                    d.fill(5);
                    lit.Build(l.data(), 288);
                    dist.Build(d.data(), 30);
                } else if (!ReadDynamic(lit, dist)) {
                    return false;
                }
                if (!Codes(lit, dist, out)) {
                    return false;
                }
            } else {
                return false;
            }
        }
        return true;
    }

  private:
    struct Huffman {
        std::array<uint16_t, 16> counts{};
        std::array<uint16_t, 320> symbols{};
        void Build(const uint8_t* lengths, int n) {
            counts.fill(0);
            for (int i = 0; i < n; ++i) {
                counts[lengths[i]]++;
            }
            counts[0] = 0;
            std::array<uint16_t, 16> offs{};
            for (int i = 1; i < 16; ++i) {
                offs[i] = static_cast<uint16_t>(offs[i - 1] + counts[i - 1]);
            }
            for (int i = 0; i < n; ++i) {
                if (lengths[i] != 0) {
                    symbols[offs[lengths[i]]++] = static_cast<uint16_t>(i);
                }
            }
        }
    };

    int Bits(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            if (bitCount_ == 0) {
                if (pos_ >= size_) {
                    return -1;
                }
                bitBuf_ = data_[pos_++];
                bitCount_ = 8;
            }
            v |= (bitBuf_ & 1) << i;
            bitBuf_ >>= 1;
            --bitCount_;
        }
        return v;
    }

    int Decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            int b = Bits(1);
            if (b < 0) {
                return -1;
            }
            code |= b;
            int count = h.counts[len];
            if (code - count < first) {
                return h.symbols[index + (code - first)];
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }

    bool ReadDynamic(Huffman& lit, Huffman& dist) {
        int hlit = Bits(5), hdist = Bits(5), hclen = Bits(4);
        if (hlit < 0 || hdist < 0 || hclen < 0) {
            return false;
        }
        hlit += 257;
        hdist += 1;
        hclen += 4;
        static const int order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<uint8_t, 19> cl{};
        for (int i = 0; i < hclen; ++i) {
            int v = Bits(3);
            if (v < 0) {
                return false;
            }
            cl[order[i]] = static_cast<uint8_t>(v);
        }
        Huffman clh;
        clh.Build(cl.data(), 19);
        std::array<uint8_t, 320> lengths{};
        int i = 0;
        while (i < hlit + hdist) {
            int sym = Decode(clh);
            if (sym < 0) {
                return false;
            }
            if (sym < 16) {
                lengths[i++] = static_cast<uint8_t>(sym);
            } else {
                int rep = 0;
                uint8_t val = 0;
                if (sym == 16) {
                    if (i == 0) {
                        return false;
                    }
                    val = lengths[i - 1];
                    rep = 3 + Bits(2);
                } else if (sym == 17) {
                    rep = 3 + Bits(3);
                } else {
                    rep = 11 + Bits(7);
                }
                if (rep < 3 || i + rep > hlit + hdist) {
                    return false;
                }
                while (rep-- > 0) {
                    lengths[i++] = val;
                }
            }
        }
        lit.Build(lengths.data(), hlit);
        dist.Build(lengths.data() + hlit, hdist);
        return true;
    }

    bool Codes(const Huffman& lit, const Huffman& dist, std::vector<uint8_t>& out) {
        static const uint16_t lbase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const uint16_t dbase[30] = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const uint8_t dext[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int sym = Decode(lit);
            if (sym < 0) {
                return false;
            }
            if (sym < 256) {
                out.push_back(static_cast<uint8_t>(sym));
            } else if (sym == 256) {
                return true;
            } else {
                sym -= 257;
                if (sym >= 29) {
                    return false;
                }
                int len = lbase[sym] + Bits(lext[sym]);
                int ds = Decode(dist);
                if (ds < 0 || ds >= 30) {
                    return false;
                }
                size_t d = dbase[ds] + static_cast<size_t>(Bits(dext[ds]));
                if (d > out.size()) {
                    return false;
                }
                for (int k = 0; k < len; ++k) {
                    out.push_back(out[out.size() - d]);
                }
            }
        }
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    int bitBuf_ = 0;
    int bitCount_ = 0;
};

uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<uint8_t>(a);
    }
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

}  // namespace

std::string EncodePng(const RgbImage& image) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    Put32(ihdr, static_cast<uint32_t>(image.width));
    Put32(ihdr, static_cast<uint32_t>(image.height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    Chunk(out, "IHDR", ihdr);
    // Rows with filter 0, packed into stored deflate blocks: simple and always valid.
    std::vector<uint8_t> raw;
    const size_t row = static_cast<size_t>(image.width) * 3;
    raw.reserve((row + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), image.pixels.begin() + y * row, image.pixels.begin() + (y + 1) * row);
    }
    std::string z("\x78\x01", 2);
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(reinterpret_cast<const char*>(raw.data()) + pos, n);
        pos += n;
    } while (pos < raw.size());
    Put32(z, Adler32(raw.data(), raw.size()));
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", "");
    return out;
}

std::optional<RgbImage> DecodePng(const std::string& bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 8 || std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) != 0) {
        return std::nullopt;
    }
    size_t pos = 8;
    RgbImage img;
    int colorType = -1, channels = 0;
    std::vector<uint8_t> z;
    while (pos + 12 <= bytes.size()) {
        const uint32_t len = Get32(p + pos);
        if (pos + 12 + len > bytes.size()) {
            return std::nullopt;
        }
        const std::string type(bytes.data() + pos + 4, 4);
        const uint8_t* data = p + pos + 8;
        if (Crc32(p + pos + 4, len + 4) != Get32(data + len)) {
            return std::nullopt;
        }
        if (type == "IHDR" && len >= 13) {
            img.width = static_cast<int>(Get32(data));
            img.height = static_cast<int>(Get32(data + 4));
            colorType = data[9];
            if (data[8] != 8 || data[12] != 0 || (colorType != 2 && colorType != 6)) {
                return std::nullopt;
            }
            channels = colorType == 2 ? 3 : 4;
            if (img.width <= 0 || img.height <= 0 || img.width > 16384 || img.height > 16384) {
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + len);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + len;
    }
    if (channels == 0 || z.size() < 6) {
        return std::nullopt;
    }
    std::vector<uint8_t> raw;
    Inflater inf(z.data() + 2, z.size() - 6);
    if (!inf.Run(raw)) {
        return std::nullopt;
    }
    const size_t stride = static_cast<size_t>(img.width) * channels;
    if (raw.size() < (stride + 1) * img.height) {
        return std::nullopt;
    }
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 3);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* line = raw.data() + y * (stride + 1);
        const int filter = line[0];
        for (size_t x = 0; x < stride; ++x) {
            const int a = x >= static_cast<size_t>(channels) ? cur[x - channels] : 0;
            const int b = prev[x];
            const int c = x >= static_cast<size_t>(channels) ? prev[x - channels] : 0;
            int v = line[1 + x];
            switch (filter) {
                case 0:
                    break;
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    v += (a + b) / 2;
                    break;
                case 4:
                    v += Paeth(a, b, c);
                    break;
                default:
                    return std::nullopt;
            }
            cur[x] = static_cast<uint8_t>(v);
        }
        for (int x = 0; x < img.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                img.pixels[(static_cast<size_t>(y) * img.width + x) * 3 + k] =
                    cur[x * channels + k];
            }
        }
        std::swap(prev, cur);
    }
    return img;
}

}  // namespace quillow
