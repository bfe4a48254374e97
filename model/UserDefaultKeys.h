#pragma once
// Every key the game keeps in the user-defaults store, in one place.

namespace UserDefaultKey {

// The stored account (all texts; the ids scrambled, the keys and names Base64).
inline constexpr const char* kUserId = "user_id";
inline constexpr const char* kUserKey = "userkey";
inline constexpr const char* kFacebookUserId = "fb_user_id";
inline constexpr const char* kFacebookKey = "fbkey";
inline constexpr const char* kGooglePlusUserId = "gplus_user_id";
inline constexpr const char* kGooglePlusKey = "gpluskey";
// "1" after a Facebook account was stored, "2" after a Google+ one; empty or absent: guest.
inline constexpr const char* kSns = "sns";
inline constexpr const char* kFacebookUserName = "fb_user_name";
inline constexpr const char* kGooglePlusUserName = "gplus_user_name";
// Boolean: the player has chosen a nickname.
inline constexpr const char* kIsSelectNickName = "isSelectNickName";

// Text: comma-separated ids of the achievements already unlocked.
inline constexpr const char* kAchieves = "achieves";

// Floats: the sound volumes.
inline constexpr const char* kVolumeBgm = "volumeBgm";
inline constexpr const char* kVolumeSe = "volumeSe";

// Integer per item number: a printf format taking the number.
inline constexpr const char* kItemStatusFormat = "item%d_status";

// The play interrupted before its result was saved.
inline constexpr const char* kHasSleepData = "hasSleepData";
inline constexpr const char* kSleepScore = "sleepScore";
inline constexpr const char* kSleepIsVsMode = "sleepIsVsMode";
inline constexpr const char* kSleepUid = "sleepUid";
inline constexpr const char* kSleepFid = "sleepFid";
inline constexpr const char* kSleepVsid = "sleepVsid";
inline constexpr const char* kSleepOpponentUid = "sleepOpponentUid";
inline constexpr const char* kSleepRandomFlg = "sleepRandomFlg";
inline constexpr const char* kUsedItems = "used_items";

// Booleans: first-time explanations already shown.
inline constexpr const char* kFirstRankUp = "firstrankup";
inline constexpr const char* kFirstWin = "firstwin";

// Texts: dates of the review prompt's answers.
inline constexpr const char* kReviewDialogReviewDate = "reviewdialog_reviewdate";
inline constexpr const char* kReviewDialogLaterDate = "reviewdialog_laterdate";
inline constexpr const char* kReviewDialogCloseDate = "reviewdialog_closedate";

} // namespace UserDefaultKey
