#pragma once
// Facebook through the host: sign-in, sign-out, friend requests and wall posts. A screen starts an
// operation with itself as target and member handlers; the wrapper calls the host and, when the
// host answers (on the main thread), stores what a sign-in carries in the user model and delivers
// exactly one outcome to the target, which it holds until then.

#include "host/Callbacks.h"
#include "services/PendingOperation.h"

#include <string>

namespace FBSupport {

class FBWrapper : public engine::Ref, public host::FacebookReceiver {
public:
    using Handler = SocialSupport::Handler;
    using FailHandler = SocialSupport::FailHandler;
    static constexpr std::size_t kMaxCaptionLength = 255;

    static FBWrapper* sharedInstance();

    // Success: the access token, user id and user name are in the user model (the network kind
    // is left to the caller).
    void fbLogin(engine::Ref* target, Handler success, FailHandler fail, Handler cancel);
    template <typename T>
    void fbLogin(T* target, SocialSupport::Member<T> success, SocialSupport::FailMember<T> fail,
                 SocialSupport::Member<T> cancel) {
        fbLogin(target, SocialSupport::bind(target, success), SocialSupport::bind(target, fail),
                SocialSupport::bind(target, cancel));
    }
    void fbLogout();

    void sendRequest(engine::Ref* target, Handler success, FailHandler fail, Handler cancel,
                     const std::string& to, const std::string& message);
    template <typename T>
    void sendRequest(T* target, SocialSupport::Member<T> success, SocialSupport::FailMember<T> fail,
                     SocialSupport::Member<T> cancel, const std::string& to, const std::string& message) {
        sendRequest(target, SocialSupport::bind(target, success), SocialSupport::bind(target, fail),
                    SocialSupport::bind(target, cancel), to, message);
    }

    // A wall post never reports a cancel.
    void postWall(engine::Ref* target, Handler success, FailHandler fail, const std::string& name,
                  const std::string& description, const std::string& pictureUrl);
    template <typename T>
    void postWall(T* target, SocialSupport::Member<T> success, SocialSupport::FailMember<T> fail,
                  const std::string& name, const std::string& description, const std::string& pictureUrl) {
        postWall(target, SocialSupport::bind(target, success), SocialSupport::bind(target, fail), name,
                 description, pictureUrl);
    }
    // The caption of a wall post: the localized description with the network's name, at most 255
    // characters.
    static std::string wallCaption();

    // The text of the last failure.
    const std::string& getFailureText() const { return failureText_; }
    bool isPending() const { return pending_.isPending(); }

    // The host's answers.
    void loginSucceeded(const std::string& accessToken, const std::string& userId,
                        const std::string& userName) override;
    void loginFailed(const std::string& text) override;
    void loginCancelled() override;
    void requestSucceeded() override;
    void requestFailed(const std::string& text) override;
    void requestCancelled() override;
    void postWallSucceeded() override;
    void postWallFailed(const std::string& text) override;

private:
    void start(engine::Ref* target, Handler success, FailHandler fail, Handler cancel);
    void succeed();
    void fail(const std::string& text);
    void cancel();

    SocialSupport::PendingHolder pending_;
    std::string failureText_;
};

} // namespace FBSupport
