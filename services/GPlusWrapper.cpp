/*
 * Runs Google+ operations against the host. An operation with outcomes stores its target and
 * handlers, holds the host's slot and then makes the bridge call; the host's later answer takes
 * the stored operation and runs the matching handler. The token refresh and the achievement calls
 * hold the slot too but leave the stored operation alone. A sign-in also fills the user model, and
 * reported achievements are merged into user defaults.
 */
#include "services/GPlusWrapper.h"

#include "app/kit/LocalizedString.h"
#include "engine/base/Log.h"
#include "engine/runtime/UserDefault.h"
#include "host/HostBridge.h"
#include "model/UserModel.h"

#include <algorithm>
#include <unordered_set>

namespace GPlusSupport {

GPlusWrapper* GPlusWrapper::sharedInstance() {
    static engine::RefPtr<GPlusWrapper> instance = engine::makeRef<GPlusWrapper>();
    return instance.get();
}

void GPlusWrapper::holdSlot() {
    host::pendingGooglePlus().hold(this);
}

// Runs before the bridge call in each operation, so an answer given during that call already finds
// the handlers.
void GPlusWrapper::start(engine::Ref* target, Handler success, FailHandler fail, Handler cancel) {
    pending_.start(target, std::move(success), std::move(fail), std::move(cancel));
    holdSlot();
}

void GPlusWrapper::gplusLogin(engine::Ref* target, Handler success, FailHandler fail, Handler cancel) {
    start(target, std::move(success), std::move(fail), std::move(cancel));
    host::bridge().gplusLogin();
}

void GPlusWrapper::gplusSignOut() {
    host::bridge().gplusSignOut();
}

void GPlusWrapper::sendRequest(engine::Ref* target, Handler success, FailHandler fail, Handler cancel,
                               const std::string& to, const std::string& message) {
    start(target, std::move(success), std::move(fail), std::move(cancel));
    host::bridge().gplusSendRequest(to, LocalizedString::getLocalizedString("WORD_APP_NAME"), message);
}

void GPlusWrapper::gPlusInteractivePost(engine::Ref* target, Handler success, FailHandler fail,
                                        Handler cancel, const std::string& text, const std::string& pageUrl,
                                        const std::string& recipientId) {
    start(target, std::move(success), std::move(fail), std::move(cancel));
    // An empty id means no recipient, so the bridge overload without that argument is used instead
    // of passing an empty string on.
    if (recipientId.empty()) {
        host::bridge().interactivePost(text, pageUrl);
    } else {
        host::bridge().interactivePost(text, pageUrl, recipientId);
    }
}

void GPlusWrapper::updateGooglePlusToken() {
    holdSlot();
    host::bridge().updateGooglePlusToken();
}

void GPlusWrapper::updateGooglePlusToken(const std::string& accessToken) {
    UserModel* user = UserModel::getInstance();
    // An unchanged token causes no write to the user model.
    if (accessToken != user->getStoredGplusAccessToken()) {
        user->setGplusAccessToken(accessToken);
    }
}

void GPlusWrapper::showAchievement() {
    holdSlot();
    host::bridge().displayAchievement();
}

void GPlusWrapper::unlockAchievement(const std::string& achievementId) {
    holdSlot();
    host::bridge().unlockAchievement(achievementId);
}

namespace {

// Accepts character codes 33 to 126 except the comma, which separates ids in the stored text: an
// id "a,b" would be read back as two. Spaces, control characters and non-ASCII bytes fail as well.
bool isUsableAchievementId(const std::string& id) {
    constexpr std::size_t kLongestId = 64;
    if (id.empty() || id.size() > kLongestId) {
        return false;
    }
    return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127 && c != ','; });
}

} // namespace

void GPlusWrapper::unlockReportedAchievements(const std::vector<std::string>& ids,
                                              std::size_t reportedCount) {
    auto* store = engine::UserDefault::getInstance();
    const std::string previous = store->getStringForKey("achieves", "");
    std::unordered_set<std::string> kept;
    std::size_t start = 0;
    // Splits the stored text at commas and skips empty pieces. For "a,,b" it keeps "a", skips the
    // empty piece at position 2 and keeps "b"; start then becomes 5, past the size of 4, and the
    // loop ends.
    while (start <= previous.size()) {
        std::size_t comma = previous.find(',', start);
        std::size_t end = comma == std::string::npos ? previous.size() : comma;
        if (end > start) {
            kept.insert(previous.substr(start, end - start));
        }
        start = end + 1;
    }

    std::unordered_set<std::string> unlocked;
    std::string added;
    std::size_t unusable = 0;
    std::size_t notKept = 0;
    std::size_t looked = std::min(ids.size(), kMaxReportedAchievements);
    for (std::size_t i = 0; i < looked; ++i) {
        const std::string& id = ids[i];
        if (!isUsableAchievementId(id)) {
            ++unusable;
            continue;
        }
        if (!unlocked.insert(id).second) {
            continue; // reported twice in one answer
        }
        unlockAchievement(id);
        engine::logf("network", "id is %s", id.c_str());
        // An id kept from an earlier answer has been unlocked again just above; it is only not
        // appended a second time.
        if (kept.count(id)) {
            continue;
        }
        // The limit counts distinct ids, including those added in this loop. An id over it is
        // still unlocked, just not stored.
        if (kept.size() >= kMaxKeptAchievements) {
            ++notKept;
            continue;
        }
        kept.insert(id);
        added += added.empty() ? id : "," + id;
    }
    // Taking the larger value first keeps the unsigned subtraction from wrapping. With 130
    // reported and 100 looked at, 30 are beyond; with 3 looked at and a reported count of 0, the
    // result is 3 - 3 = 0.
    std::size_t beyond = std::max(reportedCount, looked) - looked;
    if (unusable > 0 || beyond > 0 || notKept > 0) {
        engine::logf(
            "network",
            "achievements left out: %zu unusable ids, %zu beyond the first %zu, %zu beyond the %zu kept",
            unusable, beyond, kMaxReportedAchievements, notKept, kMaxKeptAchievements);
    }
    if (!added.empty()) {
        // If nothing was stored before, the text begins with a comma, as in ",a,b"; the splitting
        // loop skips that empty piece at the next read.
        store->setStringForKey("achieves", previous + "," + added);
        store->flush();
    }
}

// The caller passes the field that records the text, which lets sign-in and request failures share
// one and posts use another. The field is set before the handler runs, so the handler can read it
// through the getter. With nothing pending, the earlier text stays.
void GPlusWrapper::fail(const std::string& text, std::string& failureText) {
    if (!pending_.isPending()) {
        return;
    }
    failureText = text;
    SocialSupport::deliverFailure(pending_.take(), text);
}

void GPlusWrapper::loginSucceeded(const std::string& accessToken, const std::string& userId,
                                  const std::string& userName) {
    // An answer with no operation waiting leaves the user model as it is. Otherwise the fields are
    // written before the handler runs, so it sees the signed-in player.
    if (!pending_.isPending()) {
        return;
    }
    UserModel* user = UserModel::getInstance();
    user->setGplusAccessToken(accessToken);
    user->setGplusUserId(userId);
    user->setGplusUserName(userName);
    user->setSns(UserModel::kGooglePlus);
    SocialSupport::deliverSuccess(pending_.take());
}
void GPlusWrapper::loginFailed(const std::string& text) {
    fail(text, failureText_);
}
// With nothing pending, take() gives an empty optional and the delivery does nothing; this holds
// for the success and cancel answers below too.
void GPlusWrapper::loginCancelled() {
    SocialSupport::deliverCancel(pending_.take());
}
void GPlusWrapper::requestSucceeded() {
    SocialSupport::deliverSuccess(pending_.take());
}
void GPlusWrapper::requestFailed(const std::string& text) {
    fail(text, failureText_);
}
void GPlusWrapper::requestCancelled() {
    SocialSupport::deliverCancel(pending_.take());
}
void GPlusWrapper::postSucceeded() {
    SocialSupport::deliverSuccess(pending_.take());
}
void GPlusWrapper::postFailed(const std::string& text) {
    fail(text, postFailureText_);
}
void GPlusWrapper::postCancelled() {
    SocialSupport::deliverCancel(pending_.take());
}
// Leaves pending_ untouched, so an operation waiting during a token refresh keeps its handlers.
void GPlusWrapper::tokenUpdated(const std::string& accessToken) {
    updateGooglePlusToken(accessToken);
}

} // namespace GPlusSupport
