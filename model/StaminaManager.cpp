#include "model/StaminaManager.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Scheduler.h"
#include "model/UserModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

constexpr const char* kMonitorKey = "StaminaManager::monitorMilk";
constexpr const char* kClockKey = "StaminaManager::countDownTimer";
constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

int saturate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The number a "plim" holds, or nothing when the entry has none.
const engine::String* plimOf(const engine::Dictionary* entry) {
    return entry ? entry->get<engine::String>("plim") : nullptr;
}

} // namespace

StaminaManager* StaminaManager::sharedInstance() {
    static engine::RefPtr<StaminaManager> instance = engine::makeRef<StaminaManager>();
    return instance.get();
}

StaminaManager::StaminaManager() : user_(UserModel::getInstance()) {}

void StaminaManager::startMonitoring() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* object) { foregroundApps(object); }, kNoticeWillEnterForeground);
    // The flag follows the scheduler, which a new Director starts empty.
    timerRunning_ = scheduler()->isScheduled(kClockKey, this);
    // A running monitor keeps its interval and its phase: restarting it on every refresh would
    // put off its next look each time.
    if (!scheduler()->isScheduled(kMonitorKey, this)) {
        scheduler()->schedule([this](float dt) { monitorMilk(dt); }, this, kMonitorInterval, false,
                              kMonitorKey);
    }
}

void StaminaManager::stopMonitoring() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kNoticeWillEnterForeground);
    scheduler()->unschedule(kMonitorKey, this);
    stopTimer();
}

bool StaminaManager::monitorLastTime() const {
    const engine::Array* ranking = user_->getRanking();
    if (!ranking) {
        return false;
    }
    for (const auto& element : *ranking) {
        const engine::String* plim = plimOf(engine::refCast<engine::Dictionary>(element.get()));
        if (plim && plim->intValue() != 0) {
            return true;
        }
    }
    return false;
}

void StaminaManager::monitorMilk(float) {
    std::lock_guard lock(mutex_);
    bool mustRun = user_->getMilk() < UserModel::kMaxMilk || monitorLastTime();
    if (mustRun && !timerRunning_) {
        startTimer();
    } else if (!mustRun && timerRunning_) {
        stopTimer();
    }
}

void StaminaManager::startTimer() {
    timerRunning_ = true;
    lastTick_ = engine::Clock::now();
    scheduler()->schedule([this](float dt) { countDownTimer(dt); }, this, kClockInterval, false, kClockKey);
}

void StaminaManager::stopTimer() {
    timerRunning_ = false;
    scheduler()->unschedule(kClockKey, this);
}

void StaminaManager::countDownTimer(float) {
    engine::TimeValue now = engine::Clock::now();
    bool counting = false;
    {
        std::lock_guard lock(mutex_);
        if (now.totalMicroseconds() - lastTick_.totalMicroseconds() < kMicrosecondsPerSecond) {
            return;
        }
        // Keep the phase of the first tick so the seconds do not drift with the 0.1 s polling.
        lastTick_ = {now.seconds, std::min(now.microseconds, lastTick_.microseconds)};
        counting = user_->getMilk() < UserModel::kMaxMilk;
        if (counting) {
            user_->addElapsedTime();
        }
    }
    if (counting) {
        // One milk at a time, each announced while the model holds it.
        while (recoverOne([this](int speed) { return user_->getElapsedTime() > speed; },
                          [this] { user_->setMilk(std::min(user_->getMilk() + 1, UserModel::kMaxMilk)); })) {
            post({kNoticeReflectMilk});
        }
        post({kNoticeReflectTimer});
    }
    bool guest = false;
    {
        std::lock_guard lock(mutex_);
        guest = user_->getIsGuset();
        if (!guest) {
            countDownPlims(1);
        }
    }
    if (!guest) {
        post({kNoticeRefreshPlimTime});
    }
}

bool StaminaManager::recoverOne(const std::function<bool(int speed)>& due,
                                const std::function<void()>& grow) {
    std::lock_guard lock(mutex_);
    // A recovery speed that is not yet known recovers nothing.
    const int speed = user_->getRecoverySpeed();
    if (speed <= 0 || !due(speed)) {
        return false;
    }
    user_->setElapsedTime(user_->getElapsedTime() - speed);
    grow();
    return true;
}

void StaminaManager::foregroundApps(engine::Ref* object) {
    auto* seconds = engine::refCast<engine::String>(object);
    foregroundApps(seconds ? seconds->doubleValue() : 0.0);
}

void StaminaManager::foregroundApps(double secondsInBackground) {
    // A clock set back while in background gives no time rather than taking some.
    double rounded =
        std::isfinite(secondsInBackground) ? std::round(std::max(secondsInBackground, 0.0)) : 0.0;
    int seconds = saturate(static_cast<long long>(std::min(rounded, static_cast<double>(INT_MAX))));
    {
        std::lock_guard lock(mutex_);
        // The time away is counted here in one step; the clock's next tick must not count it again.
        lastTick_ = engine::Clock::now();
        user_->setElapsedTime(saturate(static_cast<long long>(user_->getElapsedTime()) + seconds));
    }
    // One milk at a time, each announced while the model holds it.
    while (recoverOne(
        [this](int speed) {
            return user_->getMilk() < UserModel::kMaxMilk && user_->getElapsedTime() >= speed;
        },
        [this] { user_->setMilk(user_->getMilk() + 1); })) {
        post({kNoticeReflectMilk});
    }
    {
        std::lock_guard lock(mutex_);
        if (user_->getMilk() >= UserModel::kMaxMilk) {
            user_->setElapsedTime(0);
        }
    }
    post({kNoticeReflectTimer});
    {
        std::lock_guard lock(mutex_);
        countDownPlims(seconds);
    }
    post({kNoticeRefreshPlimTime});
}

void StaminaManager::updataPlimTime(int seconds) {
    countDownPlims(seconds);
    post({kNoticeRefreshPlimTime});
}

void StaminaManager::countDownPlims(int seconds) {
    engine::Array* ranking = user_->getRanking();
    if (!ranking) {
        return;
    }
    for (const auto& element : *ranking) {
        auto* entry = engine::refCast<engine::Dictionary>(element.get());
        const engine::String* plim = plimOf(entry);
        if (!plim) {
            continue;
        }
        int left = plim->intValue();
        if (left > 0) {
            entry->setString(std::to_string(seconds < left ? left - seconds : 0), "plim");
        }
    }
}

void StaminaManager::post(const std::vector<const char*>& notices) {
    auto* center = engine::NotificationCenter::getInstance();
    for (const char* notice : notices) {
        center->postNotification(notice);
    }
}
