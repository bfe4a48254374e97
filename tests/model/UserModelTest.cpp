/*
 * Covers the rules UserModel applies when values are set and read: parsing the user id, hiding
 * credentials of networks not in use, capping milk, announcing pearl changes and copying
 * containers. The tests share the one UserModel instance, so the fixture resets it before and
 * after each of them. Container tests change the original after handing it over, to show what the
 * model shares with its caller.
 */
#include "model/UserModel.h"

#include "engine/runtime/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// The notification center is destroyed as well, so an observer left by a failed test cannot be
// called in a later one.
class UserModelTest : public ::testing::Test {
protected:
    void SetUp() override { user->reset(); }
    void TearDown() override {
        user->reset();
        engine::NotificationCenter::destroyInstance();
    }
    UserModel* user = UserModel::getInstance();
};

TEST_F(UserModelTest, GameUserIdSetsTheNumericUid) {
    EXPECT_EQ(user->getGameUserId(), "0");
    EXPECT_EQ(user->getUid(), 0);
    user->setGameUserId("123");
    EXPECT_EQ(user->getGameUserId(), "123");
    EXPECT_EQ(user->getUid(), 123);
    // Only the leading digits count towards the number, so "77abc" gives 77.
    user->setGameUserId("77abc");
    EXPECT_EQ(user->getUid(), 77);
}

TEST_F(UserModelTest, SocialCredentialsOnlyForTheSignedInNetwork) {
    // Both networks get credentials up front. A "-1" in the table therefore means the getter
    // withheld a known value, not that none was set.
    user->setFbAccessToken("fb-token");
    user->setFbUserId("1001");
    user->setGplusAccessToken("gp-token");
    user->setGplusUserId("2002");
    struct Case {
        int sns;
        const char* fbToken;
        const char* fbId;
        const char* gpToken;
        const char* gpId;
        const char* name;
    };
    const Case kCases[] = {
        {UserModel::kGuest, "-1", "-1", "-1", "-1", "Guest"},
        {UserModel::kFacebook, "fb-token", "1001", "-1", "-1", "Facebook"},
        {UserModel::kGooglePlus, "-1", "-1", "gp-token", "2002", "Google+"},
    };
    for (const auto& c : kCases) {
        user->setSns(c.sns);
        EXPECT_EQ(user->getFbAccessToken(), c.fbToken) << c.sns;
        EXPECT_EQ(user->getFbUserId(), c.fbId) << c.sns;
        EXPECT_EQ(user->getGplusAccessToken(), c.gpToken) << c.sns;
        EXPECT_EQ(user->getGplusUserId(), c.gpId) << c.sns;
        EXPECT_EQ(user->getSnsName(), c.name);
    }
    // Signed in, but nothing known yet.
    user->setSns(UserModel::kFacebook);
    // An empty id also reads as "-1", so callers see one marker for "no id" whether the network is
    // wrong or the value is unknown.
    user->setFbUserId("");
    EXPECT_EQ(user->getFbUserId(), "-1");
}

TEST_F(UserModelTest, AddMilkOverflowsIntoTheReserve) {
    struct Case {
        int milk, reserve, add;
        int expectedMilk, expectedReserve;
    };
    // Milk stops at 5 and the surplus goes to the reserve: 4 + 3 = 7 leaves 5, and the other 2
    // raise the reserve from 1 to 3. Reaching exactly 5, as 2 + 3 does, leaves the reserve alone.
    // Subtracting stops at 0, so 1 - 3 gives 0 and not a negative amount.
    const Case kCases[] = {
        {4, 1, 3, 5, 3}, {0, 0, 2, 2, 0},  {5, 0, 1, 5, 1},
        {2, 4, 3, 5, 4}, {3, 0, -1, 2, 0}, {1, 0, -3, 0, 0},
    };
    for (const auto& c : kCases) {
        user->setMilk(c.milk);
        user->setReserveMilk(c.reserve);
        user->addMilk(c.add);
        EXPECT_EQ(user->getMilk(), c.expectedMilk) << c.milk << "+" << c.add;
        EXPECT_EQ(user->getReserveMilk(), c.expectedReserve) << c.milk << "+" << c.add;
    }
    user->setRecoverySpeed(300);
    user->setElapsedTime(120);
    // One call adds one second: elapsed goes from 120 to 121, and 300 - 121 leaves 179.
    user->addElapsedTime();
    EXPECT_EQ(user->getRemainingTime(), 179);
}

TEST_F(UserModelTest, SettingPearlsNotifiesTheHeaderAddingDoesNot) {
    engine::RefPtr<engine::Ref> observer = engine::makeRef<engine::Ref>();
    int notices = 0;
    // The callback holds notices by reference, so it must be removed before this function returns.
    // The observer object serves only as the handle for that removal.
    engine::NotificationCenter::getInstance()->addObserver(
        observer.get(), [&](engine::Ref*) { ++notices; }, UserModel::kNoticeRefreshPearl);
    user->setPeal(10);
    user->addPerl(5);
    EXPECT_EQ(user->getPeal(), 15);
    // The single notice comes from setPeal; addPerl changed the total to 15 silently, so code that
    // adds pearls cannot rely on the header being told.
    EXPECT_EQ(notices, 1);
    engine::NotificationCenter::getInstance()->removeAllObservers(observer.get());
}

engine::RefPtr<engine::Dictionary> entry(const char* uid) {
    auto dictionary = engine::Dictionary::create();
    // setString takes the value first and the key second.
    dictionary->setString(uid, "uid");
    dictionary->setString("30", "plim");
    return dictionary;
}

TEST_F(UserModelTest, RankingKeepsTheElementsInANewArray) {
    auto ranking = engine::Array::create();
    ranking->addObject(entry("5"));
    ranking->addObject(entry("12"));
    ranking->addObject(entry("12"));
    user->setRanking(ranking);

    // The model builds its own array but shares the elements. Removing an entry from the caller's
    // array therefore leaves the model's count at 3, while a change inside an entry would be seen
    // by both.
    ASSERT_NE(user->getRanking(), ranking.get());
    EXPECT_EQ(user->getRanking()->objectAtIndex(1), ranking->objectAtIndex(1));
    ranking->removeObjectAtIndex(0);
    EXPECT_EQ(user->getRanking()->count(), 3u);

    // Two entries carry uid 12, at positions 1 and 2; the search returns the first.
    EXPECT_EQ(user->getUserIndexFromRanking(12), 1);
    EXPECT_EQ(user->getUserIndexFromRanking(5), 0);
    EXPECT_EQ(user->getUserIndexFromRanking(99), -1);
    user->setRanking(nullptr);
    EXPECT_EQ(user->getRanking(), nullptr);
    EXPECT_EQ(user->getUserIndexFromRanking(5), -1);
}

TEST_F(UserModelTest, BonusAndRatesAreDeepCopies) {
    auto inner = engine::Dictionary::create();
    inner->setString("3", "pearl");
    auto bonus = engine::Dictionary::create();
    bonus->setObject(inner, "day1");
    user->setBonus(bonus);
    // These edits come after setBonus and must not show through: one changes a nested dictionary,
    // the other adds a key to the outer one. A shallow copy would pass the second check but fail
    // the first.
    inner->setString("999", "pearl");
    bonus->setString("x", "added");
    auto* copy = user->getBonus();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->hasKey("added"));
    EXPECT_EQ(copy->get<engine::Dictionary>("day1")->valueForKey("pearl"), "3");

    // The review prompt's days come as a dictionary, as the login answer sends them.
    auto intervals = engine::Dictionary::create();
    intervals->setString("3", "after");
    intervals->setString("30", "writed");
    intervals->setString("7", "cancel");
    user->setReviewIntervals(intervals);
    intervals->setString("999", "after");
    ASSERT_NE(user->getReviewIntervals(), nullptr);
    EXPECT_EQ(user->getReviewIntervals()->valueForKey("after"), "3");
    EXPECT_EQ(user->getReviewIntervals()->valueForKey("cancel"), "7");
    // Nothing has set this value since the fixture's reset, so it shows the default.
    EXPECT_EQ(user->getLaterEventSelfPoint(), -1);
}

} // namespace
