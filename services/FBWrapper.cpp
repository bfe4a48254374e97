/*
 * Carries Facebook logins, requests and wall posts between a caller and the host. start() stores
 * the target and handlers in pending_ and registers this object for the answer, then the bridge
 * call goes out. The host's answers all funnel into succeed(), fail() or cancel(), which take the
 * pending handlers out and deliver the result. A successful login first writes the identity into
 * UserModel.
 */
#include "services/FBWrapper.h"

#include "app/kit/LocalizedString.h"
#include "host/HostBridge.h"
#include "model/UserModel.h"
#include "services/TextLimit.h"

namespace FBSupport {

FBWrapper* FBWrapper::sharedInstance() {
    static engine::RefPtr<FBWrapper> instance = engine::makeRef<FBWrapper>();
    return instance.get();
}

void FBWrapper::start(engine::Ref* target, Handler success, FailHandler fail, Handler cancel) {
    pending_.start(target, std::move(success), std::move(fail), std::move(cancel));
    // Registered before the caller's bridge call, so an answer that comes at once finds both
    // receiver and handlers.
    host::pendingFacebook().hold(this);
}

void FBWrapper::fbLogin(engine::Ref* target, Handler success, FailHandler fail, Handler cancel) {
    start(target, std::move(success), std::move(fail), std::move(cancel));
    host::bridge().fbLogin();
}

void FBWrapper::fbLogout() {
    host::bridge().fbLogout();
}

void FBWrapper::sendRequest(engine::Ref* target, Handler success, FailHandler fail, Handler cancel,
                            const std::string& to, const std::string& message) {
    start(target, std::move(success), std::move(fail), std::move(cancel));
    host::bridge().sendFbRequest(to, LocalizedString::getLocalizedString("WORD_APP_NAME"), message);
}

std::string FBWrapper::wallCaption() {
    const std::string& description = LocalizedString::getLocalizedString("MESSAGE_POST_WALL_DESCRIPTION");
    // The network's name is filled in before the cut, so kMaxCaptionLength limits the finished
    // text, name included.
    return TextLimit::cutToCharacters(
        TextLimit::fillFirstPlaceholder(description, UserModel::getInstance()->getSnsName()),
        kMaxCaptionLength);
}

void FBWrapper::postWall(engine::Ref* target, Handler success, FailHandler fail, const std::string& name,
                         const std::string& description, const std::string& pictureUrl) {
    // The host's wall post answers here are success and failure only, so the cancel handler is
    // left empty.
    start(target, std::move(success), std::move(fail), Handler());
    host::bridge().postWall(name, description, pictureUrl, wallCaption(),
                            UserModel::getInstance()->getLinkUrl());
}

void FBWrapper::succeed() {
    SocialSupport::deliverSuccess(pending_.take());
}

void FBWrapper::fail(const std::string& text) {
    // An answer with nothing pending must leave the last failure text as it was.
    if (!pending_.isPending()) {
        return;
    }
    // Stored before delivery, so the text is already in place when the failure handler runs.
    failureText_ = text;
    SocialSupport::deliverFailure(pending_.take(), text);
}

void FBWrapper::cancel() {
    SocialSupport::deliverCancel(pending_.take());
}

void FBWrapper::loginSucceeded(const std::string& accessToken, const std::string& userId,
                               const std::string& userName) {
    // With nothing pending, the answer is dropped whole and the stored identity stays unchanged.
    if (!pending_.isPending()) {
        return;
    }
    // The success handler finds the identity already in place.
    UserModel* user = UserModel::getInstance();
    user->setFbAccessToken(accessToken);
    user->setFbUserId(userId);
    user->setFbUserName(userName);
    succeed();
}
void FBWrapper::loginFailed(const std::string& text) {
    fail(text);
}
void FBWrapper::loginCancelled() {
    cancel();
}
void FBWrapper::requestSucceeded() {
    succeed();
}
void FBWrapper::requestFailed(const std::string& text) {
    fail(text);
}
void FBWrapper::requestCancelled() {
    cancel();
}
void FBWrapper::postWallSucceeded() {
    succeed();
}
void FBWrapper::postWallFailed(const std::string& text) {
    fail(text);
}

} // namespace FBSupport
