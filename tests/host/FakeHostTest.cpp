/*
 * Checks the fake host that other tests can install in place of a real one: it records calls and
 * plays back prepared answers. The test installs it, scripts it, goes through the normal bridge
 * and removes it at the end.
 */
#include "host/testing/FakeHost.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "host/Callbacks.h"

#include <gtest/gtest.h>

namespace {

// The prefixes "ok" and "error" show which of the two answers arrived, next to its text.
class Connection : public engine::Ref, public host::ConnectionReceiver {
public:
    std::vector<std::string> answers;
    void success(const std::string& body) override { answers.push_back("ok " + body); }
    void fail(const std::string& text) override { answers.push_back("error " + text); }
};

} // namespace

// Two answers are scripted for three posts, so the first two are used up in order and the third
// finds none.
TEST(FakeHost, RecordsCallsAndAnswersPostsInScriptOrder) {
    auto fake = std::make_shared<host::testing::FakeHost>();
    host::setHost(fake);
    fake->setAnswer("getCountryCode", "JP");
    fake->scriptServerAnswer("[first]");
    fake->scriptServerFailure("down");

    auto connection = engine::makeRef<Connection>();
    for (int i = 0; i < 3; ++i) {
        host::pendingConnection().hold(connection.get());
        host::bridge().postServer("http://h/", "p" + std::to_string(i), "{}");
        engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    }
    EXPECT_EQ(connection->answers, (std::vector<std::string>{"ok [first]", "error down"}))
        << "the unscripted third post stays unanswered";
    // The receiver of the third post is still in the slot, and clearing it keeps it from catching
    // another test's answer.
    EXPECT_TRUE(host::pendingConnection().isPending());
    host::pendingConnection().clear();

    EXPECT_EQ(host::bridge().getCountryCode(), "JP");
    host::bridge().sendEvent("move", "key", "keyBackClicked", std::nullopt);
    ASSERT_EQ(fake->countOf("postServer"), 3u);
    EXPECT_EQ(fake->callsOf("postServer")[1].arguments, (std::vector<std::string>{"http://h/", "p1", "{}"}));
    EXPECT_EQ(fake->callsOf("sendEvent")[0].arguments,
              (std::vector<std::string>{"move", "key", "keyBackClicked", "null"}));

    // A method marked missing is still recorded, so the count is 1.
    fake->setMissing("sendView");
    host::bridge().sendView("Main");
    EXPECT_EQ(fake->countOf("sendView"), 1u);
    // The host is shared by the whole process, so the fake is taken out again.
    host::setHost(nullptr);
}
