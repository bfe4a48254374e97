#include "services/GPlusWrapper.h"

#include "app/kit/LocalizedString.h"
#include "host/HostBridge.h"
#include "model/UserModel.h"

namespace GPlusSupport {

GPlusWrapper* GPlusWrapper::sharedInstance() {
    static engine::RefPtr<GPlusWrapper> instance = engine::makeRef<GPlusWrapper>();
    return instance.get();
}

void GPlusWrapper::holdSlot() {
    host::pendingGooglePlus().hold(this);
}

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

void GPlusWrapper::fail(const std::string& text, std::string& failureText) {
    if (!pending_.isPending()) {
        return;
    }
    failureText = text;
    SocialSupport::deliverFailure(pending_.take(), text);
}

void GPlusWrapper::loginSucceeded(const std::string& accessToken, const std::string& userId,
                                  const std::string& userName) {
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
void GPlusWrapper::tokenUpdated(const std::string& accessToken) {
    updateGooglePlusToken(accessToken);
}

} // namespace GPlusSupport
