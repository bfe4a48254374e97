/*
 * Holds the running event's name, dates, own points and ranks, and the two ranking arrays that the
 * screens read. Server answers come in through storeRanking, once for each ranking, or through
 * takeVersusResult, which empties both rankings. The two append methods then write flags into the
 * row dictionaries themselves. appendFriendItem has to run before appendPlayVersusItem, because
 * mayChallenge reads the friendFlg it sets.
 */
#include "screens/EventModel.h"

#include "model/StringUtil.h"
#include "model/ValueCopy.h"
#include "net/JsonExt.h"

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

// Name and dates stay, so isEventPeriod keeps its answer while the rankings are fetched again.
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

void EventModel::storeRanking(const Dictionary* event, bool world) {
    if (!event) {
        return;
    }
    // Both rankings' answers overwrite these four fields, so the later answer wins; just the rank
    // and the rows are kept apart by world.
    setName(JsonExt::textValue(event->objectForKey("name")));
    setStartDate(JsonExt::textValue(event->objectForKey("start_date")));
    setEndDate(JsonExt::textValue(event->objectForKey("end_date")));
    setSelfPoint(JsonExt::intValue(event->objectForKey("self_pt")));
    auto* rows = event->get<Array>("ranking");
    if (world) {
        setSelfWorldRank(JsonExt::intValue(event->objectForKey("self_rank")));
        setWorldRanking(rows);
    } else {
        setSelfFriendRank(JsonExt::intValue(event->objectForKey("self_rank")));
        setFriendRanking(rows);
    }
    setUpdated(true);
}

void EventModel::takeVersusResult(const Dictionary* event) {
    clearRanking();
    setUpdated(false);
    // The zeros have to follow clearRanking, which puts the own points back to -1. The world rank
    // stays at -1.
    setSelfPoint(0);
    setSelfFriendRank(0);
    if (!event || event->count() == 0) {
        return;
    }
    setName(JsonExt::textValue(event->objectForKey("name")));
    setStartDate(JsonExt::textValue(event->objectForKey("start_date")));
    setEndDate(JsonExt::textValue(event->objectForKey("end_date")));
}

void EventModel::appendFriendItem() {
    // World rows start at false, so a flag from an earlier pass does not outlive a lost
    // friendship.
    for (const auto& element : *worldRanking_) {
        if (auto* row = refCast<Dictionary>(element.get())) {
            row->setObject(JsonExt::JsonBool::create(false), "friendFlg");
        }
    }
    for (const auto& element : *friendRanking_) {
        auto* friendRow = refCast<Dictionary>(element.get());
        const std::string fid = friendRow ? JsonExt::textValue(friendRow->objectForKey("fid")) : "";
        // Without this check a friend row with an empty fid would match the first world row that
        // has none either.
        if (fid.empty() || textToInt64(fid) <= 0) {
            continue;
        }
        for (const auto& worldElement : *worldRanking_) {
            auto* row = refCast<Dictionary>(worldElement.get());
            if (row && JsonExt::textValue(row->objectForKey("fid")) == fid) {
                row->setObject(JsonExt::JsonBool::create(true), "friendFlg");
                break;
            }
        }
    }
}

// With an own world rank of 50, a stranger without a match may be challenged at rank 40 (40 >= 50
// - 10) but not at 39, and at 100 through the last test. A vsid of -1 counts as no match.
bool EventModel::mayChallenge(const Dictionary* row, int ownUid, int ownPoint, int ownWorldRank) {
    if (!row || JsonExt::intValue(row->objectForKey("uid")) == ownUid || ownPoint == 0) {
        return false;
    }
    const Ref* vsid = row->objectForKey("vsid");
    const bool hasMatch = vsid && !JsonExt::textValue(vsid).empty() && JsonExt::intValue(vsid) != -1;
    const int rank = JsonExt::intValue(row->objectForKey("rank"));
    return JsonExt::boolValue(row->objectForKey("friendFlg")) || hasMatch || rank >= ownWorldRank - 10 ||
           rank > 99;
}

void EventModel::appendPlayVersusItem(int ownUid) {
    for (const auto& element : *worldRanking_) {
        if (auto* row = refCast<Dictionary>(element.get())) {
            row->setObject(JsonExt::JsonBool::create(mayChallenge(row, ownUid, selfPoint_, selfWorldRank_)),
                           "play_vs");
        }
    }
    // Friends need neither points nor closeness in rank; just the player's own row is refused.
    for (const auto& element : *friendRanking_) {
        if (auto* row = refCast<Dictionary>(element.get())) {
            row->setObject(JsonExt::JsonBool::create(JsonExt::intValue(row->objectForKey("uid")) != ownUid),
                           "play_vs");
        }
    }
}
