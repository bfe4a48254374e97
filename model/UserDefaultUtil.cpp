/*
 * Keeps the game user id and the two social ids in the user-defaults store and reads them back. A
 * write makes a new key for the slot, scrambles the id with it and stores both; a read decodes the
 * stored key, registers it with EncryptionString and unscrambles the id, so an id and its key only
 * work as a pair. The public methods mainly choose the slot and the store keys for two shared
 * helpers. Changes that belong together are set first and then flushed once.
 */
#include "model/UserDefaultUtil.h"

#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/runtime/UserDefault.h"
#include "model/EncryptionString.h"
#include "model/UserDefaultKeys.h"
#include "model/UserModel.h"

namespace {

constexpr const char* kLogTag = "UserDefaultUtil";

// The empty test is needed because find_first_not_of also answers npos for an empty text. A sign
// fails too, so "-5" is refused.
bool isDecimalId(const std::string& id) {
    return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
}

bool flushStore() {
    if (!engine::UserDefault::getInstance()->flush()) {
        engine::logLine(kLogTag, "could not write the user-defaults store");
        return false;
    }
    return true;
}

// Scrambles the id with a new key of the slot and stores both.
bool writeScrambled(const std::string& id, int slot, const char* idKey, const char* keyKey,
                    const char* what) {
    if (!isDecimalId(id)) {
        engine::logf(kLogTag, "refused to store a %s id that is not a decimal number", what);
        return false;
    }
    auto* crypt = EncryptionString::getInstance();
    std::string key = crypt->generataKey(id, slot);
    std::string scrambled = crypt->encryptionStrings(id, key);
    // Only a separator alphabet that is not ten distinct letters gives nothing here; storing the
    // empty text would lose the account while reporting it kept.
    if (scrambled.empty()) {
        engine::logf(kLogTag, "could not scramble the %s id: the separator alphabet is not usable", what);
        return false;
    }
    // The store is touched only after the scrambling succeeded, so a refused id leaves the earlier
    // id and key there as they were. The caller does the flush.
    auto* store = engine::UserDefault::getInstance();
    store->setStringForKey(keyKey, engine::Base64::encode(key));
    store->setStringForKey(idKey, scrambled);
    return true;
}

// The stored id of the slot, its key registered; "" when missing or damaged.
std::string readScrambled(int slot, const char* idKey, const char* keyKey) {
    auto* store = engine::UserDefault::getInstance();
    std::string scrambled = store->getStringForKey(idKey, "");
    // The clear functions write empty texts, so a cleared id and one never stored read alike.
    if (scrambled.empty()) {
        return {};
    }
    auto key = engine::Base64::decode(store->getStringForKey(keyKey, ""));
    // Without its key the scrambled text cannot be turned back, so the id counts as not stored.
    if (!key || key->empty()) {
        return {};
    }
    auto* crypt = EncryptionString::getInstance();
    // Reading has this side effect: the stored key becomes the slot's key. The early returns above
    // leave the slot's key unchanged.
    crypt->setKey(*key, slot);
    return crypt->conjugatedStrings(scrambled, *key, slot);
}

const char* nameKeyFor(int snsKind) {
    switch (snsKind) {
    case UserModel::kFacebook:
        return UserDefaultKey::kFacebookUserName;
    case UserModel::kGooglePlus:
        return UserDefaultKey::kGooglePlusUserName;
    default:
        // Tells the callers that this kind, a guest for example, has no name entry.
        return nullptr;
    }
}

} // namespace

bool UserDefaultUtil::writeUser(const std::string& gameUserId) {
    return writeScrambled(gameUserId, EncryptionString::kUserSlot, UserDefaultKey::kUserId,
                          UserDefaultKey::kUserKey, "user") &&
           flushStore();
}

bool UserDefaultUtil::writeFacebook(const std::string& fbUserId) {
    if (!writeScrambled(fbUserId, EncryptionString::kFacebookSlot, UserDefaultKey::kFacebookUserId,
                        UserDefaultKey::kFacebookKey, "Facebook")) {
        return false;
    }
    // Set only after the id was accepted, so a refused id leaves the earlier kind standing. One
    // flush then covers the id, its key and the kind.
    engine::UserDefault::getInstance()->setStringForKey(UserDefaultKey::kSns, "1");
    return flushStore();
}

bool UserDefaultUtil::writeGooglePlus(const std::string& gplusUserId) {
    if (!writeScrambled(gplusUserId, EncryptionString::kGooglePlusSlot, UserDefaultKey::kGooglePlusUserId,
                        UserDefaultKey::kGooglePlusKey, "Google+")) {
        return false;
    }
    // The Facebook entries stay in place: both accounts can be stored at once, and "sns" names the
    // one written last.
    engine::UserDefault::getInstance()->setStringForKey(UserDefaultKey::kSns, "2");
    return flushStore();
}

void UserDefaultUtil::readUserDefault(UserModel* model) {
    if (!model) {
        return;
    }
    auto* store = engine::UserDefault::getInstance();
    // With no stored id the model's value is left untouched, whereas an id whose key does not
    // decode replaces it with an empty text.
    if (!store->getStringForKey(UserDefaultKey::kFacebookUserId, "").empty()) {
        model->setFbUserId(readScrambled(EncryptionString::kFacebookSlot, UserDefaultKey::kFacebookUserId,
                                         UserDefaultKey::kFacebookKey));
    }
    if (!store->getStringForKey(UserDefaultKey::kGooglePlusUserId, "").empty()) {
        model->setGplusUserId(readScrambled(EncryptionString::kGooglePlusSlot,
                                            UserDefaultKey::kGooglePlusUserId,
                                            UserDefaultKey::kGooglePlusKey));
    }
    model->setSns(engine::textToInt(store->getStringForKey(UserDefaultKey::kSns, "")));
}

std::string UserDefaultUtil::readUserId() {
    return readScrambled(EncryptionString::kUserSlot, UserDefaultKey::kUserId, UserDefaultKey::kUserKey);
}

void UserDefaultUtil::writeUserName(int snsKind, const std::string& name) {
    // A kind without a name entry is ignored: nothing is stored or flushed.
    if (const char* key = nameKeyFor(snsKind)) {
        engine::UserDefault::getInstance()->setStringForKey(key, engine::Base64::encode(name));
        flushStore();
    }
}

std::string UserDefaultUtil::readUserName(int snsKind) {
    const char* key = nameKeyFor(snsKind);
    if (!key) {
        return {};
    }
    auto name = engine::Base64::decode(engine::UserDefault::getInstance()->getStringForKey(key, ""));
    // A name that does not decode reads like a missing one, as "".
    return name ? *name : std::string();
}

// The display name and "sns" stay as they are; only clearSocialAccounts empties those.
void UserDefaultUtil::clearFacebook() {
    auto* store = engine::UserDefault::getInstance();
    store->setStringForKey(UserDefaultKey::kFacebookUserId, "");
    store->setStringForKey(UserDefaultKey::kFacebookKey, "");
    flushStore();
}

void UserDefaultUtil::clearGooglePlus() {
    auto* store = engine::UserDefault::getInstance();
    store->setStringForKey(UserDefaultKey::kGooglePlusUserId, "");
    store->setStringForKey(UserDefaultKey::kGooglePlusKey, "");
    flushStore();
}

// The game user id and its key are not in the list, so the player becomes a guest but keeps the
// game account.
void UserDefaultUtil::clearSocialAccounts() {
    auto* store = engine::UserDefault::getInstance();
    for (const char* key :
         {UserDefaultKey::kFacebookKey, UserDefaultKey::kFacebookUserId, UserDefaultKey::kFacebookUserName,
          UserDefaultKey::kGooglePlusKey, UserDefaultKey::kGooglePlusUserId,
          UserDefaultKey::kGooglePlusUserName, UserDefaultKey::kSns}) {
        store->setStringForKey(key, "");
    }
    store->setBoolForKey(UserDefaultKey::kIsSelectNickName, false);
    flushStore();
}
