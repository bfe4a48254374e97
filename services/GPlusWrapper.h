#pragma once
// Google+ through the host: sign-in, sign-out, friend requests, interactive posts, the access
// token refresh the request pipeline asks for, and achievements. Operations with outcomes work as
// the Facebook wrapper's: the target is held and gets exactly one outcome, on the main thread. All
// Google+ calls share the host's one pending slot.

#include "host/Callbacks.h"
#include "services/PendingOperation.h"

#include <cstddef>
#include <string>
#include <vector>

namespace GPlusSupport {

class GPlusWrapper : public engine::Ref, public host::GooglePlusReceiver {
public:
    using Handler = SocialSupport::Handler;
    using FailHandler = SocialSupport::FailHandler;

    static GPlusWrapper* sharedInstance();

    // Success: the access token, user id and user name are in the user model and the network kind
    // is Google+.
    void gplusLogin(engine::Ref* target, Handler success, FailHandler fail, Handler cancel);
    template <typename T>
    void gplusLogin(T* target, SocialSupport::Member<T> success, SocialSupport::FailMember<T> fail,
                    SocialSupport::Member<T> cancel) {
        gplusLogin(target, SocialSupport::bind(target, success), SocialSupport::bind(target, fail),
                   SocialSupport::bind(target, cancel));
    }
    void gplusSignOut();

    void sendRequest(engine::Ref* target, Handler success, FailHandler fail, Handler cancel,
                     const std::string& to, const std::string& message);
    template <typename T>
    void sendRequest(T* target, SocialSupport::Member<T> success, SocialSupport::FailMember<T> fail,
                     SocialSupport::Member<T> cancel, const std::string& to, const std::string& message) {
        sendRequest(target, SocialSupport::bind(target, success), SocialSupport::bind(target, fail),
                    SocialSupport::bind(target, cancel), to, message);
    }

    // A post on the player's stream, or to one recipient when an id is given.
    void gPlusInteractivePost(engine::Ref* target, Handler success, FailHandler fail, Handler cancel,
                              const std::string& text, const std::string& pageUrl,
                              const std::string& recipientId = "");
    template <typename T>
    void gPlusInteractivePost(T* target, SocialSupport::Member<T> success, SocialSupport::FailMember<T> fail,
                              SocialSupport::Member<T> cancel, const std::string& text,
                              const std::string& pageUrl, const std::string& recipientId = "") {
        gPlusInteractivePost(target, SocialSupport::bind(target, success), SocialSupport::bind(target, fail),
                             SocialSupport::bind(target, cancel), text, pageUrl, recipientId);
    }

    // Asks the host for a fresh access token; its answer arrives as updateGooglePlusToken(token).
    void updateGooglePlusToken();
    // A token different from the stored one becomes the player's token.
    void updateGooglePlusToken(const std::string& accessToken);
    void showAchievement();
    void unlockAchievement(const std::string& achievementId);

    // The most ids of one answer's "achieves" that are looked at (a real answer reports the few
    // a play earned; the game has far fewer achievements than this), and the most ids the
    // user-defaults text "achieves" keeps.
    static constexpr std::size_t kMaxReportedAchievements = 100;
    static constexpr std::size_t kMaxKeptAchievements = 500;
    // The achievements a server answer reports: the first kMaxReportedAchievements ids of its
    // list of `reportedCount`. Each distinct usable id (1 to 64 printable characters, no comma) is
    // unlocked through the host and logged as "id is ..."; the ids not kept yet are added to the
    // user-defaults text "achieves" (its previous value, a comma, the new ids joined by commas),
    // which is flushed. What is left out is logged in one line.
    void unlockReportedAchievements(const std::vector<std::string>& ids, std::size_t reportedCount);

    // The last sign-in or request failure, and the last post failure, kept apart.
    const std::string& getFailureText() const { return failureText_; }
    const std::string& getPostFailureText() const { return postFailureText_; }
    bool isPending() const { return pending_.isPending(); }

    // The host's answers.
    void loginSucceeded(const std::string& accessToken, const std::string& userId,
                        const std::string& userName) override;
    void loginFailed(const std::string& text) override;
    void loginCancelled() override;
    void requestSucceeded() override;
    void requestFailed(const std::string& text) override;
    void requestCancelled() override;
    void postSucceeded() override;
    void postFailed(const std::string& text) override;
    void postCancelled() override;
    void tokenUpdated(const std::string& accessToken) override;

private:
    void start(engine::Ref* target, Handler success, FailHandler fail, Handler cancel);
    void holdSlot();
    void fail(const std::string& text, std::string& failureText);

    SocialSupport::PendingHolder pending_;
    std::string failureText_;
    std::string postFailureText_;
};

} // namespace GPlusSupport
