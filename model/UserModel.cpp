/*
 * Holds the player's state in one shared instance: ids, access tokens, milk, pearls and the
 * ranking, item, bonus and pony data. The current network kind decides which social ids and tokens
 * the getters give out. Collections pass through ValueCopy on their way in. Setting the pearls
 * posts a notification, while the milk methods post none. Two redaction methods mask the values
 * held here in a text: one takes whole words only, the other any occurrence.
 */
#include "model/UserModel.h"

#include "engine/runtime/NotificationCenter.h"
#include "model/StringUtil.h"
#include "model/ValueCopy.h"

#include <algorithm>

// Built on the first call and kept by the static reference for the life of the process, so the
// returned pointer is borrowed.
UserModel* UserModel::getInstance() {
    static engine::RefPtr<UserModel> instance = engine::makeRef<UserModel>();
    return instance.get();
}

// The instance stays the same object, so pointers to it remain valid, and a newly added copyable
// field is reset with no change here. No notification is posted.
void UserModel::reset() {
    UserModel fresh;
    // Everything but the reference count, which Ref's assignment leaves alone.
    *this = fresh;
}

// The id is kept as text and as a number; both change here so they stay in step.
void UserModel::setGameUserId(const std::string& gameUserId) {
    gameUserId_.set(gameUserId);
    uid_ = engine::textToInt(gameUserId);
}

std::string UserModel::getGameUserId() const {
    std::string id = gameUserId_.get();
    return id.empty() ? std::string("0") : id;
}

std::string UserModel::getSnsName() const {
    switch (sns_) {
    case kFacebook:
        return "Facebook";
    case kGooglePlus:
        return "Google+";
    default:
        return "Guest";
    }
}

namespace {
// With Google+ as the current network, the Facebook getters answer "-1" even while a Facebook id
// is held.
std::string valueForNetwork(int sns, int network, const std::string& value) {
    return sns == network && !value.empty() ? value : std::string("-1");
}
} // namespace

std::string UserModel::getFbAccessToken() const {
    return valueForNetwork(sns_, kFacebook, fbAccessToken_);
}
std::string UserModel::getFbUserId() const {
    return valueForNetwork(sns_, kFacebook, fbUserId_);
}
std::string UserModel::getGplusAccessToken() const {
    return valueForNetwork(sns_, kGooglePlus, gplusAccessToken_);
}
std::string UserModel::getGplusUserId() const {
    return valueForNetwork(sns_, kGooglePlus, gplusUserId_);
}

void UserModel::setPeal(int pearl) {
    pearl_ = pearl;
    // Posted after the field is set, so an observer that reads the pearls sees the new value.
    engine::NotificationCenter::getInstance()->postNotification(kNoticeRefreshPearl);
}

// Stores the number as given, with no limit and nothing moved to the reserve, unlike addMilk.
void UserModel::setMilk(int milk) {
    milk_ = milk;
}

void UserModel::addMilk(int milk) {
    // The wider type keeps the sum of two ints from overflowing.
    long long sum = static_cast<long long>(milk_) + milk;
    if (sum > kMaxMilk) {
        // The surplus is kept: at kMaxMilk - 1, adding 3 fills the milk and puts 2 into the
        // reserve. A negative amount takes milk away, down to 0, without drawing on the reserve.
        reserveMilk_ += static_cast<int>(sum - kMaxMilk);
        milk_ = kMaxMilk;
    } else {
        milk_ = static_cast<int>(std::max<long long>(sum, 0));
    }
}

void UserModel::setRanking(const engine::Array* ranking) {
    ranking_ = ValueCopy::shallow(ranking);
}

int UserModel::getUserIndexFromRanking(int uid) const {
    if (!ranking_) {
        return -1;
    }
    for (std::size_t i = 0; i < ranking_->count(); ++i) {
        auto* entry = ranking_->at<engine::Dictionary>(i);
        // The first match wins, and its position counts from 0. Entries that are not dictionaries
        // or lack a "uid" are skipped.
        if (entry && entry->hasKey("uid") && engine::textToInt(entry->valueForKey("uid")) == uid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void UserModel::setLastWeekRanking(const engine::Array* ranking) {
    lastWeekRanking_ = ValueCopy::shallow(ranking);
}
void UserModel::setItems(const engine::Array* items) {
    items_ = ValueCopy::shallow(items);
}
void UserModel::setBonus(const engine::Dictionary* bonus) {
    bonus_ = ValueCopy::deepDictionary(bonus);
}
void UserModel::setChangeRate(const engine::Dictionary* changeRate) {
    changeRate_ = ValueCopy::deepDictionary(changeRate);
}
void UserModel::setReviewIntervals(const engine::Dictionary* intervals) {
    reviewIntervals_ = ValueCopy::deepDictionary(intervals);
}
void UserModel::setPonyList(const engine::Array* ponyList) {
    ponyList_ = ValueCopy::deepArray(ponyList);
}

namespace {

// Characters that continue a token-like word: a match next to one is part of a longer value.
bool isWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

// Masks a token only where it stands as a whole word: with the token "abcd", "t=abcd&" becomes
// "t=***&" while "abcde" stays.
std::string UserModel::redactTokens(std::string text) const {
    constexpr std::size_t kShortestSecret = 4;
    for (const std::string* secret : {&fbAccessToken_, &gplusAccessToken_, &dtid_}) {
        bool digitsOnly =
            std::all_of(secret->begin(), secret->end(), [](char c) { return c >= '0' && c <= '9'; });
        if (secret->size() < kShortestSecret || digitsOnly) {
            continue; // no real token; masking it would only blank out numbers
        }
        std::string masked;
        std::size_t from = 0;
        // Moves on by one character, not by the token's length, so a match overlapping a rejected
        // one is still found.
        for (std::size_t at = text.find(*secret); at != std::string::npos; at = text.find(*secret, at + 1)) {
            std::size_t end = at + secret->size();
            bool whole = (at == 0 || !isWordCharacter(text[at - 1])) &&
                         (end == text.size() || !isWordCharacter(text[end]));
            // Text before from is already copied or masked; a match starting there would make at -
            // from wrap around.
            if (whole && at >= from) {
                masked.append(text, from, at - from).append("***");
                from = end;
            }
        }
        masked.append(text, from, std::string::npos);
        text = std::move(masked);
    }
    return text;
}

std::string UserModel::redactSecrets(std::string text) const {
    // Shorter values would blank out ordinary words and numbers; real tokens and ids are longer.
    constexpr std::size_t kShortestSecret = 4;
    // Tokens come before the ids: if an id contained in a token were masked first, the token would
    // no longer match and its remainder would stay in the text.
    for (const std::string* secret :
         {&fbAccessToken_, &gplusAccessToken_, &dtid_, &fbUserId_, &gplusUserId_}) {
        if (secret->size() >= kShortestSecret) {
            StringUtil::string_replace(text, *secret, "***");
        }
    }
    return text;
}
