#include "screens/EventModel.h"

#include "model/StringUtil.h"
#include "model/ValueCopy.h"

using namespace engine;

EventModel* EventModel::getInstance() {
    static RefPtr<EventModel> instance = makeRef<EventModel>();
    return instance.get();
}

EventModel::EventModel() {
    clear();
}

void EventModel::setFriendRanking(const Array* ranking) {
    friendRanking_ = ValueCopy::shallow(ranking);
}

void EventModel::setWorldRanking(const Array* ranking) {
    worldRanking_ = ValueCopy::shallow(ranking);
}

bool EventModel::isEventPeriod() const {
    return !name_.empty() && !startDate_.empty() && !endDate_.empty();
}

std::string EventModel::getEndMonthDay() const {
    constexpr std::size_t kYearPart = 5;
    constexpr std::size_t kMonthDay = 5;
    if (endDate_.size() < kYearPart + kMonthDay) {
        return {};
    }
    return StringUtil::string_replace(std::string_view(endDate_).substr(kYearPart, kMonthDay), "-", "/");
}

void EventModel::clear() {
    updated_ = false;
    name_.clear();
    startDate_.clear();
    endDate_.clear();
    selfPoint_ = -1;
    selfFriendRank_ = -1;
    selfWorldRank_ = -1;
    clearArray();
}

void EventModel::clearRanking() {
    updated_ = false;
    selfPoint_ = -1;
    selfWorldRank_ = -1;
    clearArray();
}

void EventModel::clearArray() {
    friendRanking_ = Array::create();
    worldRanking_ = Array::create();
}
