/*
 * Checks how account ids, names and the chosen network pass through UserDefaultUtil into the store
 * on disk and back into UserModel. A typical test writes an account, calls restart to drop what is
 * in memory, then reads again, so the result can only come from the file. The store, the keys and
 * the user model are process-wide singletons, which is why the fixture clears them around each
 * test.
 */
#include "model/UserDefaultUtil.h"

#include "TempFolder.h"
#include "engine/base/Base64.h"
#include "engine/runtime/UserDefault.h"
#include "host/Settings.h"
#include "model/EncryptionString.h"
#include "model/UserDefaultKeys.h"
#include "model/UserModel.h"

#include <gtest/gtest.h>

namespace {

// The folder member is constructed before SetUp and destroyed after TearDown, so a store opened by
// a test lives entirely within that test's folder. Cleaning on both sides keeps state from leaking
// in from earlier tests or out to later ones.
class UserDefaultUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserDefault::destroyInstance();
        forgetKeys();
        UserModel::getInstance()->reset();
    }
    void TearDown() override {
        engine::UserDefault::destroyInstance();
        forgetKeys();
        UserModel::getInstance()->reset();
    }
    // What a new process knows: the store on disk, no key in memory.
    void restart() {
        // UserModel keeps its values here, so a test that needs a blank one must call reset
        // itself.
        engine::UserDefault::destroyInstance();
        forgetKeys();
    }
    static void forgetKeys() {
        // An empty key in each slot stands for "not loaded", which forces the next read to fetch
        // the key from the store.
        for (int slot = 0; slot < EncryptionString::kSlotCount; ++slot) {
            EncryptionString::getInstance()->setKey("", slot);
        }
    }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    TempFolder folder;
};

TEST_F(UserDefaultUtilTest, AccountSurvivesARestartScrambled) {
    ASSERT_TRUE(UserDefaultUtil::writeUser("48151623"));
    ASSERT_TRUE(UserDefaultUtil::writeFacebook("100004211337"));
    ASSERT_TRUE(UserDefaultUtil::writeGooglePlus("117788990011223344556"));
    restart();

    // The file holds the keys as Base64 digits and the ids only scrambled.
    std::string file = folder.read(engine::UserDefault::kFileName);
    for (const char* id : {"48151623", "100004211337", "117788990011223344556"}) {
        EXPECT_EQ(file.find(id), std::string::npos) << id;
    }
    auto userKey = engine::Base64::decode(store()->getStringForKey(UserDefaultKey::kUserKey));
    ASSERT_TRUE(userKey);
    EXPECT_EQ(userKey->size(), 8u);

    EXPECT_EQ(UserDefaultUtil::readUserId(), "48151623");
    UserModel* user = UserModel::getInstance();
    UserDefaultUtil::readUserDefault(user);
    EXPECT_EQ(user->getSns(), UserModel::kGooglePlus); // the last account written
    // The id getters answer only for the selected network, so the test switches sns to see that
    // both ids were loaded, not just the last one written.
    user->setSns(UserModel::kFacebook);
    EXPECT_EQ(user->getFbUserId(), "100004211337");
    user->setSns(UserModel::kGooglePlus);
    EXPECT_EQ(user->getGplusUserId(), "117788990011223344556");
    EXPECT_EQ(store()->getStringForKey(UserDefaultKey::kSns), "2");
}

TEST_F(UserDefaultUtilTest, DamagedOrMissingAccountReadsAsNoId) {
    UserModel* user = UserModel::getInstance();
    UserDefaultUtil::readUserDefault(user);
    EXPECT_EQ(UserDefaultUtil::readUserId(), "");
    EXPECT_EQ(user->getSns(), UserModel::kGuest);

    ASSERT_TRUE(UserDefaultUtil::writeUser("307"));
    ASSERT_TRUE(UserDefaultUtil::writeFacebook("5551234"));
    struct Case {
        const char* name;
        const char* key;
        std::string value;
    };
    // Each row damages one stored value of an otherwise good account. The last row is valid
    // Base64, so it gets past decoding and has to be caught by what comes out of unscrambling.
    const Case kCases[] = {
        {"user key not Base64", UserDefaultKey::kUserKey, "!!"},
        {"user key emptied", UserDefaultKey::kUserKey, ""},
        {"user id not Base64", UserDefaultKey::kUserId, "%%%%"},
        {"facebook key emptied", UserDefaultKey::kFacebookKey, ""},
        {"facebook id garbage", UserDefaultKey::kFacebookUserId, engine::Base64::encode("zzzz")},
    };
    for (const auto& c : kCases) {
        ASSERT_TRUE(UserDefaultUtil::writeUser("307"));
        ASSERT_TRUE(UserDefaultUtil::writeFacebook("5551234"));
        // The damage goes in after the good writes, and restart then drops the keys in memory,
        // which could otherwise hide a broken stored key.
        store()->setStringForKey(c.key, c.value);
        restart();
        user->reset();
        UserDefaultUtil::readUserDefault(user);
        // Without this, getFbUserId would return "-1" whatever the store held, and the undamaged
        // rows could not be told apart.
        user->setSns(UserModel::kFacebook);
        // rfind with position 0 is a prefix test: store keys beginning with "user" belong to the
        // user id, the others in the table to Facebook. Damage to one account must leave the other
        // readable, so exactly one of the two checks below expects a missing id.
        bool userDamaged = std::string(c.key).rfind("user", 0) == 0;
        EXPECT_EQ(UserDefaultUtil::readUserId(), userDamaged ? "" : "307") << c.name;
        EXPECT_EQ(user->getFbUserId(), userDamaged ? "5551234" : "-1") << c.name;
    }
}

TEST_F(UserDefaultUtilTest, RefusesIdsThatScramblingWouldDamage) {
    // Apart from the empty one, these ids each contain a character that is not a digit.
    for (const char* id : {"", "fb_dev_1", "12 34", "-5"}) {
        EXPECT_FALSE(UserDefaultUtil::writeUser(id)) << id;
        EXPECT_FALSE(UserDefaultUtil::writeFacebook(id)) << id;
    }
    // A refused write must not leave the network selected without an id to go with it.
    EXPECT_FALSE(store()->hasKey(UserDefaultKey::kSns));
    EXPECT_FALSE(store()->hasKey(UserDefaultKey::kUserId));

    // An unusable separator alphabet cannot scramble: the write fails instead of storing nothing.
    auto settings = host::Settings::defaults();
    settings.separatorAlphabet = "abc";
    host::setSettings(settings);
    EXPECT_FALSE(UserDefaultUtil::writeUser("307"));
    EXPECT_FALSE(UserDefaultUtil::writeGooglePlus("200001"));
    // The settings are global, so they are put back before the test ends. The checks above use
    // EXPECT, which carries on after a failure and still reaches this line.
    host::setSettings(host::Settings::defaults());
    EXPECT_FALSE(store()->hasKey(UserDefaultKey::kUserId));
    EXPECT_FALSE(store()->hasKey(UserDefaultKey::kSns));
}

TEST_F(UserDefaultUtilTest, NamesAndClearingBackToGuest) {
    // Names are stored as plain Base64 without scrambling, so the expected text can be computed
    // directly.
    UserDefaultUtil::writeUserName(UserModel::kFacebook, "Ayu Kirishima");
    EXPECT_EQ(store()->getStringForKey(UserDefaultKey::kFacebookUserName),
              engine::Base64::encode("Ayu Kirishima"));
    ASSERT_TRUE(UserDefaultUtil::writeFacebook("42"));
    ASSERT_TRUE(UserDefaultUtil::writeGooglePlus("43"));
    store()->setBoolForKey(UserDefaultKey::kIsSelectNickName, true);
    restart();
    EXPECT_EQ(UserDefaultUtil::readUserName(UserModel::kFacebook), "Ayu Kirishima");

    UserDefaultUtil::clearFacebook();
    restart();
    UserModel* user = UserModel::getInstance();
    UserDefaultUtil::readUserDefault(user);
    EXPECT_EQ(store()->getStringForKey(UserDefaultKey::kFacebookUserId), "");
    // Clearing Facebook must leave the Google+ id in place.
    EXPECT_EQ(store()->getStringForKey(UserDefaultKey::kGooglePlusUserId).empty(), false);

    UserDefaultUtil::clearSocialAccounts();
    restart();
    // Resetting the model first means that kGuest below reflects the store and not a leftover
    // value.
    user->reset();
    UserDefaultUtil::readUserDefault(user);
    EXPECT_EQ(user->getSns(), UserModel::kGuest);
    EXPECT_EQ(UserDefaultUtil::readUserName(UserModel::kFacebook), "");
    // With true passed as the default, a false result shows that the flag was really stored as
    // false and is not merely absent.
    EXPECT_FALSE(store()->getBoolForKey(UserDefaultKey::kIsSelectNickName, true));
}

} // namespace
