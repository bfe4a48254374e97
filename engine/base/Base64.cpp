/*
 * Converts between bytes and Base64 text, three bytes to four digits at a time through a 24-bit
 * group. Decoding looks digits up in a table built at compile time from the encoding alphabet, so
 * the two directions cannot drift apart. The lenient decoder only tidies its input, then leaves
 * the checking to the strict one.
 */
#include "engine/base/Base64.h"

#include <array>
#include <cstdint>

namespace engine::Base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // -1 marks characters outside the alphabet; zero would not do, as it is the value of 'A'.
    for (auto& entry : table) {
        entry = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

} // namespace

std::string encode(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups: 5 bytes need 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char keep bytes of 0x80 and above from sign-extending over the
        // rest of the group. "Man" gives 19, 22, 5, 46, which is "TWFu".
        std::uint32_t group = (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16) |
                              (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                              std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        text.push_back(kAlphabet[(group >> 18) & 63]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(kAlphabet[(group >> 6) & 63]);
        text.push_back(kAlphabet[group & 63]);
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left over, placed at the top of the group with zeros below: "M"
        // becomes "TQ==" and "Ma" becomes "TWE=".
        std::uint32_t group = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) {
            group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        text.push_back(kAlphabet[(group >> 18) & 63]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::string> decode(std::string_view text) {
    // Empty text passes and decodes to an empty string, which is distinct from nothing.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            if (c == '=') {
                // Padding only in the last two places of the last group, and nothing after it.
                if (!last || j < 2) {
                    return std::nullopt;
                }
                ++padding;
                // Padding still shifts the group, so the real digits end up in the same bits as in
                // a full group.
                group <<= 6;
                continue;
            }
            std::int8_t value = kDecodeTable[static_cast<unsigned char>(c)];
            // A digit after padding is refused too, as in "TQ=A".
            if (value < 0 || padding > 0) {
                return std::nullopt;
            }
            group = (group << 6) | std::uint32_t(value);
        }
        bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
        // Each '=' stands for one byte fewer: "TWE=" yields two bytes, "TQ==" one.
        if (padding < 2) {
            bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
        }
        if (padding < 1) {
            bytes.push_back(static_cast<char>(group & 0xFF));
        }
    }
    return bytes;
}

std::optional<std::string> decodeWrapped(std::string_view text) {
    std::string digits;
    // At most two padding characters are added below.
    digits.reserve(text.size() + 2);
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            digits.push_back(c);
        }
    }
    if (digits.size() % 4 == 1) {
        return std::nullopt; // one digit cannot stand for a byte
    }
    // "TQ" becomes "TQ==" here. Text that already carries some padding is not completed, so "TQ="
    // is refused by the length check in decode.
    if (digits.size() % 4 != 0 && digits.find('=') == std::string::npos) {
        digits.append(4 - digits.size() % 4, '=');
    }
    return decode(digits);
}

} // namespace engine::Base64
