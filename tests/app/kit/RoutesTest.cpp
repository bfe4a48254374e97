// Named routes and the screen table: what a screen of one folder uses to reach a screen of another,
// and what the desktop program opens by name.
#include "KitFixture.h"

#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "engine/scene/Layer.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

class RoutesTest : public KitTest {
protected:
    void TearDown() override {
        // The base fixture does not clear the screen table. Its entries and sign-in function
        // capture locals of the test by reference, so they must not outlast it.
        ScreenTable::resetForTesting();
        KitTest::TearDown();
    }
};

TEST_F(RoutesTest, RouteNobodyRegisteredAnswersFalseAndARegisteredOneRunsOnce) {
    EXPECT_FALSE(Routes::hasRoute("tutorial"));
    EXPECT_FALSE(Routes::goTo("tutorial"));
    int opened = 0;
    Routes::setRoute("tutorial", [&opened] { ++opened; });
    EXPECT_TRUE(Routes::hasRoute("tutorial"));
    EXPECT_TRUE(Routes::goTo("tutorial"));
    EXPECT_EQ(opened, 1);
    // A route that replaces itself while it runs.
    Routes::setRoute("main", [&opened] {
        // This replaces the function that is still running, and the next statement still uses its
        // capture, so goTo() has to keep the running function alive until it returns.
        Routes::setRoute("main", [] {});
        ++opened;
    });
    EXPECT_TRUE(Routes::goTo("main"));
    // This call runs the empty replacement: it answers true but adds nothing, so the count stays
    // at 2, one from "tutorial" and one from the first "main".
    EXPECT_TRUE(Routes::goTo("main"));
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(Routes::createLayer("header"));
    Routes::setLayerFactory("header", [] { return Layer::create(); });
    EXPECT_TRUE(Routes::createLayer("header"));
    Routes::resetForTesting();
    EXPECT_FALSE(Routes::goTo("main"));
}

TEST_F(RoutesTest, ScreenTableListsByNameAndSignInFailsClearlyWhenNoneIsRegistered) {
    int opened = 0;
    ScreenTable::add({"play", "the play", [&opened] { ++opened; }});
    ScreenTable::add({"item-select", "item selection", [] {}});
    // Adding a name again replaces its entry, so opening "play" below gives 10 and not 1 or 11.
    ScreenTable::add({"play", "the play, again", [&opened] { opened += 10; }});
    ASSERT_EQ(ScreenTable::entries().size(), 2u);
    EXPECT_EQ(ScreenTable::entries()[0].name, "item-select");
    ASSERT_NE(ScreenTable::find("play"), nullptr);
    ScreenTable::find("play")->open();
    EXPECT_EQ(opened, 10);
    EXPECT_EQ(ScreenTable::find("nothing"), nullptr);

    std::string failure;
    // A non-empty string reports a failure and an empty one success, so a missing sign-in function
    // must still call back with a reason.
    ScreenTable::signIn("aiko", [&failure](const std::string& why) { failure = why; });
    EXPECT_FALSE(failure.empty());
    std::string identity;
    ScreenTable::setSignIn([&identity](const std::string& who, ScreenTable::SignInDone done) {
        identity = who;
        done("");
    });
    failure = "unset";
    ScreenTable::signIn("grace", [&failure](const std::string& why) { failure = why; });
    EXPECT_EQ(identity, "grace");
    EXPECT_EQ(failure, "");
}

} // namespace
