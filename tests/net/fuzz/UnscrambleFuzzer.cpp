// Fuzzes the unscrambling of stored ids: a damaged store must read as an empty id or a number,
// never crash or read outside its inputs. The first byte gives the key's length.

#include "host/Settings.h"
#include "model/EncryptionString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::size_t keyLength = std::min<std::size_t>(data[0] % 24, size - 1);
    std::string_view key(reinterpret_cast<const char*>(data + 1), keyLength);
    std::string_view scrambled(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);
    static const std::string alphabet = host::Settings::defaults().separatorAlphabet;
    std::string id = EncryptionString::unscramble(scrambled, key, alphabet);
    for (char c : id) {
        if (c < '0' || c > '9') {
            __builtin_trap();
        }
    }
    // What scrambles must unscramble to the same digits.
    std::string digits;
    for (char c : key) {
        digits += static_cast<char>('0' + static_cast<unsigned char>(c) % 10);
    }
    std::string back =
        EncryptionString::unscramble(EncryptionString::scramble(digits, digits, alphabet), digits, alphabet);
    if (back != digits) {
        __builtin_trap();
    }
    return 0;
}
