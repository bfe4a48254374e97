/*
 * Resets the shared result between plays and keeps its own copies of the ranking rows a save hands
 * over.
 */
#include "play/ResultModel.h"

#include "model/ValueCopy.h"

ResultModel* ResultModel::getInstance() {
    // Kept for the life of the process, like every model.
    static engine::RefPtr<ResultModel> instance = engine::makeRef<ResultModel>();
    return instance.get();
}

void ResultModel::clear() {
    isLevelUp_ = false;
    isBestScore_ = false;
    isRankUp_ = false;
    useItemsNormal_.clear();
    useItemsRare_.clear();
    score_ = 0;
    bonusLvScore_ = 0;
    scoreBest_ = 0;
    rank_ = 0;
    rankAfter_ = 0;
    exp_ = 0;
    expGet_ = 0;
    pearl_ = 0;
    bonusLvAfter_ = 0;
}

// A null entry leaves no row held. The old copy is emptied first, so entry must not be the
// dictionary that getRankSelf returns.
void ResultModel::setRankSelf(const engine::Dictionary* entry) {
    if (rankSelf_) {
        rankSelf_->removeAllObjects();
    }
    rankSelf_ = entry ? ValueCopy::deepDictionary(entry) : engine::RefPtr<engine::Dictionary>();
}

void ResultModel::setRankTarget(const engine::Array* entries) {
    if (rankTarget_) {
        rankTarget_->removeAllObjects();
    }
    rankTarget_ = entries ? ValueCopy::deepArray(entries) : engine::RefPtr<engine::Array>();
    if (!rankTarget_) {
        return;
    }
    for (const auto& row : *rankTarget_) {
        if (auto* entry = dynamic_cast<engine::Dictionary*>(row.get())) {
            // The value comes before the key: "sent" is set to "0". Rows that are not dictionaries
            // are skipped.
            entry->setString("0", "sent");
        }
    }
}
