/*
 * Checks that ids scrambled with a digit key come back unchanged, and that a wrong key, a wrong
 * slot or a damaged text gives an empty string. The fixture installs a known separator alphabet
 * through the host settings and empties the key slots, since the scrambler is a shared instance.
 * Unscrambling needs the key to be stored in its slot first, by setKey or generataKey.
 */
#include "model/EncryptionString.h"

#include "engine/base/Base64.h"
#include "engine/base/Random.h"
#include "host/Settings.h"

#include <gtest/gtest.h>

namespace {

// One letter per possible key digit: a key starting with 1 picks index 1, "w", as the separator.
constexpr const char* kAlphabet = "qwhmzkrtvx";

class EncryptionStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = host::Settings::defaults();
        s.separatorAlphabet = kAlphabet;
        host::setSettings(s);
        for (int slot = 0; slot < EncryptionString::kSlotCount; ++slot) {
            crypt->setKey("", slot);
        }
    }
    void TearDown() override { host::setSettings(host::Settings::defaults()); }

    EncryptionString* crypt = EncryptionString::getInstance();
};

TEST_F(EncryptionStringTest, ScramblesThreeHundredSevenWithKeyOneZeroThreeAndBack) {
    // 3*2^1, 0*2^0, 7*2^3, each followed by the alphabet's letter at the key's first digit.
    EXPECT_EQ(EncryptionString::scramblePieces("307", "103", kAlphabet), "6w0w56w");
    const std::string scrambled = crypt->encryptionStrings("307", "103");
    EXPECT_EQ(scrambled, engine::Base64::encode("6w0w56w"));

    crypt->setKey("103", EncryptionString::kFacebookSlot);
    EXPECT_EQ(crypt->conjugatedStrings(scrambled, "103", EncryptionString::kFacebookSlot), "307");
    EXPECT_EQ(crypt->conjugatedStrings(scrambled, "104", EncryptionString::kFacebookSlot), "");
    // SetUp left this slot with an empty key, so even the right text and key give nothing.
    EXPECT_EQ(crypt->conjugatedStrings(scrambled, "103", EncryptionString::kGooglePlusSlot), "");
}

TEST_F(EncryptionStringTest, GeneratedKeysRoundTripInTheirSlot) {
    // The fixed seed makes the generated keys the same on every run.
    engine::Random::seed(42);
    // The twenty-digit id does not fit in 64 bits and "0000" would lose its zeros as a number, so
    // ids have to be handled as text, digit by digit.
    const char* kIds[] = {"1", "307", "1000000001", "98765432109876543210", "0000"};
    for (const char* id : kIds) {
        std::string key = crypt->generataKey(id, EncryptionString::kUserSlot);
        ASSERT_EQ(key.size(), std::string(id).size());
        EXPECT_EQ(key.find_first_not_of("0123456789"), std::string::npos);
        std::string scrambled = crypt->encryptionStrings(id);
        EXPECT_EQ(scrambled.find(id), std::string::npos) << "stored in the clear";
        EXPECT_EQ(crypt->conjugatedStrings(scrambled), id);
    }
    EXPECT_EQ(crypt->generataKey("", EncryptionString::kUserSlot), "");
    EXPECT_EQ(crypt->encryptionStrings(""), "");
}

TEST_F(EncryptionStringTest, DamagedTextsUnscrambleToNothing) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Most cases change one thing in the valid "6w0w56w"; the binary one needs its explicit length
    // because the text starts with a zero byte.
    const Case kCases[] = {
        {"empty", ""},
        {"not base64", "6w0w56w"},
        {"more pieces than key digits", engine::Base64::encode("6w0w56w2w")},
        {"negative piece", engine::Base64::encode("6w-8w56w")},
        {"piece not a number", engine::Base64::encode("6w0xw56w")},
        {"empty piece", engine::Base64::encode("6ww56w")},
        {"piece beyond any digit", engine::Base64::encode("6w0w99999999999999w")},
        {"binary", engine::Base64::encode(std::string("\0\xff\x01", 3))},
    };
    // The stored key matches the one passed below, so an empty result comes from the text and not
    // from the key check.
    crypt->setKey("103", EncryptionString::kUserSlot);
    for (const auto& c : kCases) {
        EXPECT_EQ(crypt->conjugatedStrings(c.text, "103", EncryptionString::kUserSlot), "") << c.name;
    }
    // A key that is not digits, or an alphabet that is not ten letters, gives nothing either.
    EXPECT_EQ(EncryptionString::unscramble(engine::Base64::encode("6w0w56w"), "1a3", kAlphabet), "");
    EXPECT_EQ(EncryptionString::unscramble(engine::Base64::encode("6w0w56w"), "103", "qwh"), "");
}

} // namespace
