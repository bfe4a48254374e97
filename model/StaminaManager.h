#pragma once
// The milk clock. Below 5 milk, one milk comes back every `recovery speed` seconds; the clock
// counts the seconds on the device once per wall-clock second and also counts down each friend's
// "plim" (seconds until milk may be sent to that friend again). A monitor every 0.2 s starts the
// clock when there is something to count and stops it when there is not. The time spent in
// background is added in one step when the application comes back.
//
// Every timer runs on the main thread; the mutex keeps the clock, the foreground catch-up and the
// monitor from interleaving their changes of the milk state. Notifications are posted with the
// mutex let go, so an observer may call back in, and each when the model holds what it announces:
// two milk recovered in one step are announced as milk 4, then milk 5.

#include "engine/base/Clock.h"
#include "engine/base/Ref.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class UserModel;

class StaminaManager : public engine::Ref {
public:
    static constexpr const char* kNoticeReflectMilk = "HeaderLayer::reflectMilk";
    static constexpr const char* kNoticeReflectTimer = "HeaderLayer::reflectTimer";
    static constexpr const char* kNoticeRefreshPlimTime = "MainScene::refreshPlimTime";
    static constexpr const char* kNoticeWillEnterForeground = "applicationWillEnterForeground";
    static constexpr float kMonitorInterval = 0.2f;
    static constexpr float kClockInterval = 0.1f;

    static StaminaManager* sharedInstance();

    // (Re)starts the monitor and the foreground catch-up; called after every login answer and
    // main-screen refresh.
    void startMonitoring();
    // Stops the monitor and the clock (the process is leaving, or a test ends).
    void stopMonitoring();

    // One look of the monitor: starts or stops the clock.
    void monitorMilk(float delta);
    // True when a weekly-ranking entry has a "plim" that is present and not 0.
    bool monitorLastTime() const;
    void startTimer();
    void stopTimer();
    bool isTimerRunning() const { return timerRunning_; }
    // One look of the clock: counts a second when a whole one has passed since the last tick.
    void countDownTimer(float delta);
    // Counts every friend's positive "plim" down by the seconds, not below 0.
    void updataPlimTime(int seconds);
    // Observer of "applicationWillEnterForeground"; the object is the seconds in background, as text.
    void foregroundApps(engine::Ref* object);
    void foregroundApps(double secondsInBackground);

    StaminaManager();

private:
    // Counts the plim values down without notifying; the mutex holder posts afterwards.
    void countDownPlims(int seconds);
    // Under the mutex: when `due` says a milk is owed (given the recovery speed), takes one
    // recovery's seconds from the elapsed time and lets `grow` add the milk. False when none is owed.
    bool recoverOne(const std::function<bool(int speed)>& due, const std::function<void()>& grow);
    void post(const std::vector<const char*>& notices);

    UserModel* user_;
    bool timerRunning_ = false;
    engine::TimeValue lastTick_;
    std::mutex mutex_;
};
