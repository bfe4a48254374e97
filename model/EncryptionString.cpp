/*
 * Scrambles ids made of decimal digits with a key of decimal digits and turns them back. The
 * singleton keeps one key per slot and passes keys and the alphabet from the host settings to
 * static functions that hold no state. An id is normally given a key by generataKey or setKey
 * first, since conjugatedStrings accepts only the key its slot holds. Bad input gives an empty
 * string at each stage.
 */
#include "model/EncryptionString.h"

#include "engine/base/Base64.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "host/Settings.h"
#include "model/StringUtil.h"

#include <charconv>

namespace {

// The largest number a scrambled digit can become: 9 * 2^9.
constexpr int kLargestPiece = 9 << 9;

// True for empty text as well, so callers test for an empty key separately.
bool isDigitText(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// find returns the first position of a letter, so a repeated letter fails at its second place.
// Letters cannot be mistaken for the digits of a piece.
bool validAlphabet(std::string_view alphabet) {
    if (alphabet.size() != 10) {
        return false;
    }
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        if (alphabet[i] < 'a' || alphabet[i] > 'z' || alphabet.find(alphabet[i]) != i) {
            return false;
        }
    }
    return true;
}

std::string_view buildAlphabet() {
    return host::settings().separatorAlphabet;
}

} // namespace

EncryptionString::EncryptionString() {
    engine::Random::seed(static_cast<long>(engine::Clock::nowSeconds()));
}

EncryptionString* EncryptionString::getInstance() {
    static EncryptionString instance;
    return &instance;
}

std::string EncryptionString::generataKey(const std::string& text, int slot) {
    std::string key;
    key.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        key.push_back(static_cast<char>('0' + engine::Random::nextInt(10)));
    }
    // An invalid slot still yields a key, but it is not remembered. A valid slot loses its former
    // key, and texts scrambled with that one need it set again before they can be read.
    if (validSlot(slot)) {
        keys_[slot] = key;
    }
    return key;
}

void EncryptionString::setKey(const std::string& key, int slot) {
    if (validSlot(slot)) {
        keys_[slot] = key;
    }
}

std::string EncryptionString::getKey(int slot) const {
    return validSlot(slot) ? keys_[slot] : std::string();
}

std::string EncryptionString::encryptionStrings(const std::string& text) const {
    return scramble(text, keys_[kUserSlot], buildAlphabet());
}

std::string EncryptionString::encryptionStrings(const std::string& text, const std::string& key) const {
    return scramble(text, key, buildAlphabet());
}

std::string EncryptionString::conjugatedStrings(const std::string& text) const {
    return conjugatedStrings(text, keys_[kUserSlot], kUserSlot);
}

std::string EncryptionString::conjugatedStrings(const std::string& text, const std::string& key,
                                                int slot) const {
    if (text.empty() || !validSlot(slot) || key != keys_[slot]) {
        return {};
    }
    return unscramble(text, key, buildAlphabet());
}

std::string EncryptionString::scramblePieces(std::string_view id, std::string_view key,
                                             std::string_view alphabet) {
    if (id.empty() || key.empty() || !isDigitText(key) || !validAlphabet(alphabet)) {
        return {};
    }
    // The checks above make this index safe: the key digit is 0 to 9 and the alphabet has ten
    // letters.
    const char separator = alphabet[key[0] - '0'];
    std::string pieces;
    // Characters of the id beyond the key's length are dropped.
    const std::size_t length = std::min(id.size(), key.size());
    for (std::size_t i = 0; i < length; ++i) {
        // A character that is not a digit is scrambled as 0 and so comes back as "0".
        int digit = (id[i] >= '0' && id[i] <= '9') ? id[i] - '0' : 0;
        int shift = key[i] - '0';
        // Digit 7 with key digit 3 becomes 7 << 3 = 56.
        pieces += std::to_string(digit << shift);
        pieces.push_back(separator);
    }
    return pieces;
}

std::string EncryptionString::scramble(std::string_view id, std::string_view key, std::string_view alphabet) {
    std::string pieces = scramblePieces(id, key, alphabet);
    return pieces.empty() ? std::string() : engine::Base64::encode(pieces);
}

std::string EncryptionString::unscramble(std::string_view scrambled, std::string_view key,
                                         std::string_view alphabet) {
    if (scrambled.empty() || key.empty() || !isDigitText(key) || !validAlphabet(alphabet)) {
        return {};
    }
    auto decoded = engine::Base64::decode(scrambled);
    if (!decoded) {
        return {};
    }
    const char separator = alphabet[key[0] - '0'];
    auto pieces = StringUtil::split(*decoded, separator);
    // Each piece needs its own key digit; more pieces than digits would read past the key below.
    if (pieces.size() > key.size()) {
        return {};
    }
    std::string id;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        int number = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        // A piece that is not wholly a number, or one no digit can have become, is damage.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() || number < 0 ||
            number > kLargestPiece) {
            return {};
        }
        int shift = key[i] - '0';
        // Undoes the shift: 56 with key digit 3 gives 56 >> 3 = 7.
        id += std::to_string(shift > 0 ? number >> shift : number);
    }
    return id;
}
