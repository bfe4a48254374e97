#pragma once
// The stored account: the game user id and the social ids, each scrambled with a key of its own,
// the keys and display names Base64, in the user-defaults store. Every write flushes the store.
// Nothing here logs an id or a key.

#include <string>

class UserModel;

class UserDefaultUtil {
public:
    // A new user key for the id; stores "userkey" and "user_id". False when the id is not a decimal
    // number (the scrambling keeps digits only, so anything else would be stored damaged) or the
    // store could not be written.
    static bool writeUser(const std::string& gameUserId);
    // A new Facebook key; stores "fbkey" and "fb_user_id" and sets "sns" to "1".
    static bool writeFacebook(const std::string& fbUserId);
    // A new Google+ key; stores "gpluskey" and "gplus_user_id" and sets "sns" to "2".
    static bool writeGooglePlus(const std::string& gplusUserId);

    // Reads the stored Facebook and Google+ ids into the model (registering their keys) and the
    // network kind from "sns" (0 when empty). A damaged entry reads as no id.
    static void readUserDefault(UserModel* model);
    // The stored game user id, unscrambled with "userkey" (registered as the user key); "" when
    // none is stored or it is damaged. The login sends "0" for "".
    static std::string readUserId();

    // The display names, Base64 in "fb_user_name" and "gplus_user_name" (kind 1 or 2).
    static void writeUserName(int snsKind, const std::string& name);
    static std::string readUserName(int snsKind);

    // Empties the stored Facebook id and key, or the Google+ id and key.
    static void clearFacebook();
    static void clearGooglePlus();
    // Back to a guest: both social ids, keys and names and "sns" emptied, "isSelectNickName" false.
    static void clearSocialAccounts();
};
