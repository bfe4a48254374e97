/*
 * Holds the state the versus screens share: the player's profile, the matches grouped by
 * situation, the recommended and friend lists and the match now open. There is one instance, and
 * reset() gives it the same starting state the constructor does. setMatchDescription() replaces
 * the open match from a server description, and VsMatchView::current() then reads the situation,
 * scores and points from here.
 */
#include "versus/VsModel.h"

#include "model/ValueCopy.h"
#include "net/JsonExt.h"

using namespace engine;

VsModel* VsModel::getInstance() {
    // The static reference keeps the object alive until the program ends, so callers use the plain
    // pointer without owning it.
    static RefPtr<VsModel> instance = makeRef<VsModel>();
    return instance.get();
}

VsModel::VsModel() {
    reset();
}

void VsModel::reset() {
    name_.clear();
    picSquare_.clear();
    nickName_.clear();
    icon_.clear();
    nnFlg_ = false;
    // The containers are replaced by new empty ones and not set to null, as findVsidWithOpponent()
    // and countMatches() loop over situations_ without a check.
    situations_ = Dictionary::create();
    recommendList_ = Array::create();
    friendList_ = Array::create();
    vsid_.clear();
    uid_.clear();
    selfName_.clear();
    selfPicSquare_.clear();
    opponentUid_.clear();
    opponentName_.clear();
    opponentPicSquare_.clear();
    randomFlg_ = false;
    friendFlg_ = false;
    situation_.clear();
    scores_ = Array::create();
    pts_ = Array::create();
    playVersus_ = true;
    vsStatusSceneBackFlag_ = 0;
    settingProfileFlag_ = false;
    bestScore_.clear();
    newestConsecutives_.clear();
    maxConsecutive_.clear();
    win_.clear();
    lose_.clear();
    draw_.clear();
    lv_.clear();
    showInterstitialFlag_ = false;
}

void VsModel::setSituations(const Dictionary* situations) {
    // Builds a dictionary of its own, so keys later added to or removed from the caller's don't
    // show here; the match arrays inside are still shared. Null simply empties the list.
    situations_ = Dictionary::create();
    if (!situations) {
        return;
    }
    for (const auto& [key, value] : *situations) {
        situations_->setObject(value, key);
    }
}

int VsModel::findVsidWithOpponent(int opponentUid) const {
    for (const auto& [key, value] : *situations_) {
        auto* matches = refCast<Array>(value.get());
        if (!matches) {
            continue;
        }
        for (const auto& element : *matches) {
            auto* match = refCast<Dictionary>(element.get());
            // hasKey() keeps a record without an opponent from matching through whatever number a
            // missing value reads as. The first match found wins, and -1 means there is none.
            if (match && JsonExt::intValue(match->objectForKey("opponent_uid")) == opponentUid &&
                match->hasKey("opponent_uid")) {
                return JsonExt::intValue(match->objectForKey("vsid"));
            }
        }
    }
    return -1;
}

int VsModel::countMatches() const {
    int count = 0;
    for (const auto& [key, value] : *situations_) {
        // Values that are not arrays are skipped; a match listed under two situations counts
        // twice.
        if (auto* matches = refCast<Array>(value.get())) {
            count += static_cast<int>(matches->count());
        }
    }
    return count;
}

void VsModel::setRecommendList(const Array* list) {
    recommendList_ = ValueCopy::shallow(list);
}

void VsModel::setFriendList(const Array* list) {
    friendList_ = ValueCopy::shallow(list);
}

void VsModel::setScores(const Array* scores) {
    scores_ = ValueCopy::shallow(scores);
}

void VsModel::setPts(const Array* pts) {
    pts_ = ValueCopy::shallow(pts);
}

void VsModel::setMatchDescription(const Dictionary* description) {
    // Null leaves the open match untouched. With a description the setters below run whether or
    // not their key is present, so a partial one does not merge with the previous match.
    if (!description) {
        return;
    }
    auto text = [description](const char* key) { return JsonExt::textValue(description->objectForKey(key)); };
    setVsid(text("vsid"));
    setUid(text("uid"));
    setFriendFlg(JsonExt::boolValue(description->objectForKey("isFriend")));
    setSelfName(text("self_name"));
    setSelfPicSquare(text("self_pic_square"));
    setOpponentUid(text("opponent_uid"));
    setOpponentName(text("opponent_name"));
    setOpponentPicSquare(text("opponent_pic_square"));
    setSituation(text("situation"));
    setScores(description->get<Array>("scores"));
    setPts(description->get<Array>("pts"));
}
