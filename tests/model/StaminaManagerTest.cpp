/*
 * Checks how milk recovers over time, both tick by tick and in one step after the app was in the
 * background. The fixture sets the state on the shared UserModel, frames drive the manager's
 * monitor and clock, and a NoticeLog records what the manager posts. Time away reaches the manager
 * as a text of seconds in a foreground notification, or directly through foregroundApps. Both the
 * user and the manager outlive a test, so each test has to reset the one and stop the other.
 */
#include "model/StaminaManager.h"

#include "Frames.h"
#include "NoticeLog.h"
#include "model/UserModel.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kMilk = StaminaManager::kNoticeReflectMilk;
constexpr const char* kTimer = StaminaManager::kNoticeReflectTimer;
constexpr const char* kPlim = StaminaManager::kNoticeRefreshPlimTime;

class StaminaManagerTest : public ::testing::Test {
protected:
    void SetUp() override { user->reset(); }
    void TearDown() override {
        stamina->stopMonitoring();
        notices = nullptr;
        user->reset();
    }

    void milkState(int milk, int speed, int elapsed) {
        user->setMilk(milk);
        user->setRecoverySpeed(speed);
        user->setElapsedTime(elapsed);
    }
    // A weekly ranking with one friend per plim value ("" leaves the entry without one).
    void friends(std::initializer_list<const char*> plims) {
        auto ranking = engine::Array::create();
        for (const char* plim : plims) {
            auto entry = engine::Dictionary::create();
            entry->setString("7", "uid");
            if (*plim) {
                entry->setString(plim, "plim");
            }
            ranking->addObject(entry);
        }
        user->setRanking(ranking);
    }
    std::string plim(std::size_t index) const {
        return user->getRanking()->at<engine::Dictionary>(index)->valueForKey("plim");
    }

    // Must stay the first member: members are constructed in order, and the stage sets up fresh
    // engine singletons, which the log below then registers with.
    Frames frames;
    UserModel* user = UserModel::getInstance();
    StaminaManager* stamina = StaminaManager::sharedInstance();
    engine::RefPtr<NoticeLog> notices = NoticeLog::watch({kMilk, kTimer, kPlim});
};

TEST_F(StaminaManagerTest, OneTickPerSecondAndMilkOnTheThreeHundredFirst) {
    milkState(3, 300, 0);
    stamina->startMonitoring();
    frames.advance(10.05);
    // The monitor starts the clock at 0.2 s; its first whole second ends at 1.2 s.
    EXPECT_EQ(notices->count(kTimer), 9);
    EXPECT_EQ(user->getElapsedTime(), 9);

    // At 310.05 s the clock has ticked 309 times, so 300 of them are spent on one milk and 9
    // remain.
    frames.advance(300);
    auto firstMilk = std::find(notices->names.begin(), notices->names.end(), kMilk);
    ASSERT_NE(firstMilk, notices->names.end());
    EXPECT_EQ(std::count(notices->names.begin(), firstMilk, std::string(kTimer)), 300);
    EXPECT_EQ(user->getMilk(), 4);
    EXPECT_EQ(user->getElapsedTime(), 309 - 300);
    EXPECT_EQ(notices->count(kMilk), 1);
}

TEST_F(StaminaManagerTest, ClockStopsAtFullMilkWithNoFriendToCountDown) {
    milkState(4, 2, 0);
    friends({"0", ""});
    stamina->startMonitoring();
    // With a recovery of 2 seconds, the ticks at 1.2, 2.2 and 3.2 s are enough for the last milk.
    frames.advance(4);
    EXPECT_EQ(user->getMilk(), 5);
    frames.advance(0.5);
    EXPECT_FALSE(stamina->isTimerRunning());
    long timerNotices = notices->count(kTimer);
    int elapsed = user->getElapsedTime();
    frames.advance(10);
    EXPECT_EQ(notices->count(kTimer), timerNotices);
    EXPECT_EQ(user->getElapsedTime(), elapsed);

    // A friend to count down wakes the clock again, milk staying full and its time standing still.
    friends({"3"});
    frames.advance(2.5);
    EXPECT_TRUE(stamina->isTimerRunning());
    // Two ticks have taken the friend from 3 to 1; the next two seconds bring it to 0, where it
    // stays, and the clock then stops again.
    EXPECT_EQ(plim(0), "1");
    EXPECT_EQ(user->getElapsedTime(), elapsed);
    frames.advance(2);
    EXPECT_EQ(plim(0), "0");
    frames.advance(1);
    EXPECT_FALSE(stamina->isTimerRunning());
}

TEST_F(StaminaManagerTest, GuestFriendsCountDownOnlyOnReturnFromBackground) {
    user->setIsGuest(true);
    milkState(2, 300, 0);
    friends({"50", "2", "0", ""});
    stamina->startMonitoring();
    frames.advance(5);
    EXPECT_EQ(plim(0), "50");
    EXPECT_EQ(notices->count(kPlim), 0);

    user->setIsGuest(false);
    // Three ticks as a non-guest take 50 to 47; the return from background below takes off 5 more,
    // although the user is a guest again.
    frames.advance(3);
    EXPECT_EQ(plim(0), "47");

    user->setIsGuest(true);
    auto seconds = engine::String::create("5");
    engine::NotificationCenter::getInstance()->postNotification(StaminaManager::kNoticeWillEnterForeground,
                                                                seconds.get());
    EXPECT_EQ(plim(0), "42");
    EXPECT_EQ(plim(1), "0"); // 2 - 5 stops at 0
    EXPECT_EQ(plim(2), "0");
    EXPECT_FALSE(user->getRanking()->at<engine::Dictionary>(3)->hasKey("plim"));
}

TEST_F(StaminaManagerTest, CatchUpAfterBackground) {
    struct Case {
        const char* name;
        int milk, speed, elapsed;
        double background;
        int expectedMilk, expectedElapsed;
        long milkNotices;
    };
    // Elapsed and background time are added and divided by the speed. In the first case 250 + 400
    // = 650 gives two milks, and the remaining 50 is dropped because milk is full at 5. Rounding
    // is to the nearest second: 250.4 becomes 250, while 299.5 becomes 300 and earns a milk. A
    // negative absence counts as none, and a speed of 0 earns nothing but still adds the time.
    const Case kCases[] = {
        {"two milk, then full", 3, 300, 250, 400, 5, 0, 2},
        {"no milk yet, rounded down", 4, 300, 100, 150.4, 4, 250, 0},
        {"rounded up to the recovery", 4, 300, 100, 199.5, 5, 0, 1},
        {"full stays full", 5, 300, 40, 1000, 5, 0, 0},
        {"one milk and the rest counted", 1, 300, 0, 450, 2, 150, 1},
        {"days away", 0, 300, 0, 1e12, 5, 0, 5},
        {"clock set back", 3, 300, 100, -500, 3, 100, 0},
        {"recovery speed not known", 0, 0, 0, 100, 0, 100, 0},
    };
    for (const auto& c : kCases) {
        milkState(c.milk, c.speed, c.elapsed);
        notices->clear();
        stamina->foregroundApps(c.background);
        EXPECT_EQ(user->getMilk(), c.expectedMilk) << c.name;
        EXPECT_EQ(user->getElapsedTime(), c.expectedElapsed) << c.name;
        EXPECT_EQ(notices->count(kMilk), c.milkNotices) << c.name;
        // The timer and plim notices come once per return, even when no milk was gained.
        EXPECT_EQ(notices->count(kTimer), 1) << c.name;
        EXPECT_EQ(notices->count(kPlim), 1) << c.name;
    }
}

TEST_F(StaminaManagerTest, TimeInBackgroundIsCountedOnce) {
    milkState(2, 300, 10);
    stamina->startMonitoring();
    // Only the tick at 1.2 s has happened, taking 10 to 11.
    frames.advance(2.1);
    ASSERT_EQ(user->getElapsedTime(), 11);
    // The scheduler stood still while away; the wall clock did not.
    engine::Clock::advance(100);
    auto seconds = engine::String::create("100.000000");
    engine::NotificationCenter::getInstance()->postNotification(StaminaManager::kNoticeWillEnterForeground,
                                                                seconds.get());
    // 11 + 100. The frames that follow must add only their own seconds; counting the wall clock's
    // jump too would add the hundred twice.
    EXPECT_EQ(user->getElapsedTime(), 111);
    frames.advance(0.5);
    EXPECT_EQ(user->getElapsedTime(), 111);
    frames.advance(1);
    EXPECT_EQ(user->getElapsedTime(), 112);
}

TEST_F(StaminaManagerTest, StartingAgainKeepsTheRunningMonitor) {
    milkState(3, 300, 0);
    stamina->startMonitoring();
    // Refreshes arriving faster than the monitor's interval must not keep putting off its look.
    for (int i = 0; i < 6; ++i) {
        frames.advance(0.1);
        stamina->startMonitoring();
    }
    EXPECT_TRUE(stamina->isTimerRunning());
    frames.advance(1);
    EXPECT_EQ(notices->count(kTimer), 1);
}

// A speed of 0 must neither divide nor loop: the ticks at 1.2 and 2.2 s are still announced and
// milk stays at 1.
TEST_F(StaminaManagerTest, UnknownRecoverySpeedNeverHangsTheClock) {
    milkState(1, 0, 0);
    stamina->startMonitoring();
    frames.advance(3);
    EXPECT_EQ(user->getMilk(), 1);
    EXPECT_EQ(notices->count(kTimer), 2);
}

} // namespace
