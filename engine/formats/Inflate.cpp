#include "engine/formats/Inflate.h"

#include <array>

namespace engine::formats {

bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    std::uint32_t accumulator = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+' || c == '-') {
            value = 62;
        } else if (c == '/' || c == '_') {
            value = 63;
        } else if (c == '=') {
            padding = true;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        } else {
            return false;
        }
        if (padding) {
            return false; // data after padding
        }
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((accumulator >> bits) & 0xFF));
        }
    }
    return true;
}

namespace {

class BitReader {
public:
    BitReader(const std::vector<std::uint8_t>& data, std::size_t start) : data_(data), at_(start) {}

    // -1 when the input runs out.
    int bit() {
        if (count_ == 0) {
            if (at_ >= data_.size()) {
                return -1;
            }
            buffer_ = data_[at_++];
            count_ = 8;
        }
        int value = buffer_ & 1;
        buffer_ >>= 1;
        --count_;
        return value;
    }
    bool bits(int count, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            int b = bit();
            if (b < 0) {
                return false;
            }
            value |= static_cast<std::uint32_t>(b) << i;
        }
        return true;
    }
    void alignToByte() { count_ = 0; }
    std::size_t position() const { return at_; }
    void skipBytes(std::size_t count) { at_ += count; }
    const std::vector<std::uint8_t>& data() const { return data_; }

private:
    const std::vector<std::uint8_t>& data_;
    std::size_t at_;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

// Canonical Huffman table: counts per length and symbols in code order.
struct Huffman {
    std::array<std::uint16_t, 16> counts{};
    std::array<std::uint16_t, 320> symbols{};

    bool build(const std::uint8_t* lengths, int count) {
        counts.fill(0);
        for (int i = 0; i < count; ++i) {
            ++counts[lengths[i]];
        }
        counts[0] = 0;
        int left = 1;
        for (int length = 1; length < 16; ++length) {
            left <<= 1;
            left -= counts[length];
            if (left < 0) {
                return false; // over-subscribed
            }
        }
        std::array<std::uint16_t, 16> offsets{};
        for (int length = 1; length < 15; ++length) {
            offsets[length + 1] = offsets[length] + counts[length];
        }
        for (int i = 0; i < count; ++i) {
            if (lengths[i] != 0) {
                symbols[offsets[lengths[i]]++] = static_cast<std::uint16_t>(i);
            }
        }
        return true;
    }

    int decode(BitReader& reader) const {
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length < 16; ++length) {
            int b = reader.bit();
            if (b < 0) {
                return -1;
            }
            code |= b;
            int count = counts[length];
            if (code - count < first) {
                return symbols[index + (code - first)];
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }
};

constexpr std::uint16_t kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
public:
    Inflater(BitReader& reader, std::vector<std::uint8_t>& out, std::size_t maxOutput)
        : reader_(reader), out_(out), maxOutput_(maxOutput) {}

    bool run(std::string& error) {
        for (;;) {
            std::uint32_t last = 0;
            std::uint32_t type = 0;
            if (!reader_.bits(1, last) || !reader_.bits(2, type)) {
                error = "truncated deflate data";
                return false;
            }
            bool ok = false;
            switch (type) {
            case 0:
                ok = stored(error);
                break;
            case 1:
                ok = fixed(error);
                break;
            case 2:
                ok = dynamic(error);
                break;
            default:
                error = "bad deflate block type";
                return false;
            }
            if (!ok) {
                return false;
            }
            if (last) {
                return true;
            }
        }
    }

private:
    bool stored(std::string& error) {
        reader_.alignToByte();
        const auto& data = reader_.data();
        std::size_t at = reader_.position();
        if (at + 4 > data.size()) {
            error = "truncated stored block";
            return false;
        }
        unsigned length = data[at] | (data[at + 1] << 8);
        unsigned check = data[at + 2] | (data[at + 3] << 8);
        if ((length ^ 0xFFFF) != check || at + 4 + length > data.size()) {
            error = "damaged stored block";
            return false;
        }
        if (out_.size() + length > maxOutput_) {
            error = "inflated data too large";
            return false;
        }
        out_.insert(out_.end(), data.begin() + static_cast<long>(at + 4),
                    data.begin() + static_cast<long>(at + 4 + length));
        reader_.skipBytes(4 + length);
        return true;
    }

    bool fixed(std::string& error) {
        std::uint8_t lengths[320];
        int i = 0;
        for (; i < 144; ++i)
            lengths[i] = 8;
        for (; i < 256; ++i)
            lengths[i] = 9;
        for (; i < 280; ++i)
            lengths[i] = 7;
        for (; i < 288; ++i)
            lengths[i] = 8;
        Huffman literals;
        Huffman distances;
        literals.build(lengths, 288);
        std::uint8_t distanceLengths[30];
        for (auto& length : distanceLengths)
            length = 5;
        distances.build(distanceLengths, 30);
        return codes(literals, distances, error);
    }

    bool dynamic(std::string& error) {
        std::uint32_t literalCount = 0, distanceCount = 0, codeCount = 0;
        if (!reader_.bits(5, literalCount) || !reader_.bits(5, distanceCount) ||
            !reader_.bits(4, codeCount)) {
            error = "truncated block header";
            return false;
        }
        literalCount += 257;
        distanceCount += 1;
        codeCount += 4;
        if (literalCount > 286 || distanceCount > 30) {
            error = "bad code counts";
            return false;
        }
        static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::uint8_t lengths[320] = {};
        for (std::uint32_t i = 0; i < codeCount; ++i) {
            std::uint32_t value = 0;
            if (!reader_.bits(3, value)) {
                error = "truncated code lengths";
                return false;
            }
            lengths[kOrder[i]] = static_cast<std::uint8_t>(value);
        }
        Huffman lengthCode;
        if (!lengthCode.build(lengths, 19)) {
            error = "bad code length code";
            return false;
        }
        std::uint8_t all[320] = {};
        std::uint32_t index = 0;
        while (index < literalCount + distanceCount) {
            int symbol = lengthCode.decode(reader_);
            if (symbol < 0) {
                error = "bad code length";
                return false;
            }
            if (symbol < 16) {
                all[index++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            std::uint32_t repeat = 0;
            bool ok;
            if (symbol == 16) {
                if (index == 0) {
                    error = "repeat without a length";
                    return false;
                }
                repeated = all[index - 1];
                ok = reader_.bits(2, repeat);
                repeat += 3;
            } else if (symbol == 17) {
                ok = reader_.bits(3, repeat);
                repeat += 3;
            } else {
                ok = reader_.bits(7, repeat);
                repeat += 11;
            }
            if (!ok || index + repeat > literalCount + distanceCount) {
                error = "bad length repeat";
                return false;
            }
            while (repeat--) {
                all[index++] = repeated;
            }
        }
        if (all[256] == 0) {
            error = "no end-of-block code";
            return false;
        }
        Huffman literals;
        Huffman distances;
        if (!literals.build(all, static_cast<int>(literalCount)) ||
            !distances.build(all + literalCount, static_cast<int>(distanceCount))) {
            error = "bad literal or distance code";
            return false;
        }
        return codes(literals, distances, error);
    }

    bool codes(const Huffman& literals, const Huffman& distances, std::string& error) {
        for (;;) {
            int symbol = literals.decode(reader_);
            if (symbol < 0) {
                error = "bad literal code";
                return false;
            }
            if (symbol < 256) {
                if (out_.size() >= maxOutput_) {
                    error = "inflated data too large";
                    return false;
                }
                out_.push_back(static_cast<std::uint8_t>(symbol));
                continue;
            }
            if (symbol == 256) {
                return true;
            }
            symbol -= 257;
            if (symbol >= 29) {
                error = "bad length code";
                return false;
            }
            std::uint32_t extra = 0;
            if (!reader_.bits(kLengthExtra[symbol], extra)) {
                error = "truncated length";
                return false;
            }
            std::size_t length = kLengthBase[symbol] + extra;
            int distanceSymbol = distances.decode(reader_);
            if (distanceSymbol < 0 || distanceSymbol >= 30) {
                error = "bad distance code";
                return false;
            }
            if (!reader_.bits(kDistanceExtra[distanceSymbol], extra)) {
                error = "truncated distance";
                return false;
            }
            std::size_t distance = kDistanceBase[distanceSymbol] + extra;
            if (distance > out_.size()) {
                error = "distance before the start";
                return false;
            }
            if (out_.size() + length > maxOutput_) {
                error = "inflated data too large";
                return false;
            }
            std::size_t from = out_.size() - distance;
            for (std::size_t i = 0; i < length; ++i) {
                out_.push_back(out_[from + i]);
            }
        }
    }

    BitReader& reader_;
    std::vector<std::uint8_t>& out_;
    std::size_t maxOutput_;
};

// Offset of the deflate data after a gzip header; 0 when the header is damaged.
std::size_t gzipDataStart(const std::vector<std::uint8_t>& in) {
    if (in.size() < 18 || in[2] != 8) {
        return 0;
    }
    std::uint8_t flags = in[3];
    std::size_t at = 10;
    if (flags & 4) { // extra field
        if (at + 2 > in.size())
            return 0;
        at += 2 + (in[at] | (in[at + 1] << 8));
    }
    for (int mask : {8, 16}) { // name, comment: zero-terminated
        if (flags & mask) {
            while (at < in.size() && in[at] != 0)
                ++at;
            ++at;
        }
    }
    if (flags & 2)
        at += 2; // header crc
    return at < in.size() ? at : 0;
}

} // namespace

bool inflateData(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, std::string& error,
                 std::size_t maxOutput) {
    out.clear();
    std::size_t start = 0;
    if (in.size() >= 2 && in[0] == 0x1F && in[1] == 0x8B) {
        start = gzipDataStart(in);
        if (start == 0) {
            error = "damaged gzip header";
            return false;
        }
    } else if (in.size() >= 2 && (in[0] & 0x0F) == 8 && ((in[0] << 8) | in[1]) % 31 == 0) {
        start = 2; // zlib header
    }
    BitReader reader(in, start);
    Inflater inflater(reader, out, maxOutput);
    return inflater.run(error);
}

} // namespace engine::formats
