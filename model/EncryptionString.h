#pragma once
// The scrambling of the ids kept in the user-defaults store. Each id gets its own key: one random
// decimal digit per character of the id. Scrambling turns digit d at position i into the decimal
// text of d * 2^k (k = the key's digit at i) followed by a separator letter, the letter of the
// separator alphabet at the key's first digit, and the whole text is then Base64-encoded. The key
// itself is stored as the Base64 of its digits.
//
// One key is remembered per slot (user, Facebook, Google+); unscrambling succeeds only with the key
// registered in its slot. This keeps the ids from lying in the store in the clear; it is not
// encryption against a determined reader.

#include <array>
#include <string>
#include <string_view>

class EncryptionString {
public:
    enum Slot { kUserSlot = 0, kFacebookSlot = 1, kGooglePlusSlot = 2 };
    static constexpr int kSlotCount = 3;

    // Created on first use; seeds the random generator with the current time.
    static EncryptionString* getInstance();

    // A new key for the text (one random digit per character), remembered in the slot. An empty
    // text gives an empty key.
    std::string generataKey(const std::string& text, int slot);
    void setKey(const std::string& key, int slot);
    std::string getKey(int slot) const;

    // Scrambles with the user slot's key, or with the given key.
    std::string encryptionStrings(const std::string& text) const;
    std::string encryptionStrings(const std::string& text, const std::string& key) const;
    // Unscrambles with the user slot's key, or with the given key when it is the one registered in
    // the slot. Empty when the text is empty, the key is not the registered one, or the text is
    // damaged.
    std::string conjugatedStrings(const std::string& text) const;
    std::string conjugatedStrings(const std::string& text, const std::string& key, int slot) const;

    // The pure algorithm, for callers and tests that bring their own alphabet (ten distinct
    // lower-case letters). Both give an empty text for an empty or invalid input; unscramble never
    // reads outside its inputs whatever bytes it is given.
    static std::string scramble(std::string_view id, std::string_view key, std::string_view alphabet);
    static std::string unscramble(std::string_view scrambled, std::string_view key,
                                  std::string_view alphabet);
    // The scrambled pieces before Base64 ("6b0b56b" for 307 with the key 103 and 'b' at index 1).
    static std::string scramblePieces(std::string_view id, std::string_view key, std::string_view alphabet);

private:
    EncryptionString();
    static bool validSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    std::array<std::string, kSlotCount> keys_;
};
