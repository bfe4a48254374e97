/*
 * Turns a match's situation key and its score and points records into the values a match display
 * needs. read() takes two passes: the first pulls the rounds out of the arrays and works out how
 * far each side has come, the second walks the rounds in order, carries the turn label forward and
 * adds up the scores that may be seen. The view keeps no pointer to the arrays, so a later change
 * in VsModel does not reach it. The bar, badge and wording helpers work from their arguments
 * alone.
 */
#include "versus/VsMatch.h"

#include "app/kit/LocalizedString.h"
#include "engine/base/Value.h"
#include "net/JsonExt.h"
#include "versus/VsModel.h"

using namespace engine;

namespace {

// One side of a round record; a record or field that is missing reads as `missing`.
int sideOf(const Array* records, int index, const char* side, int missing) {
    auto* record = records ? records->at<Dictionary>(static_cast<std::size_t>(index)) : nullptr;
    // `missing` keeps an absent entry apart from a real 0: read() passes -1 for scores, where 0 is
    // a played round, and 0 for points.
    if (!record || !record->hasKey(side)) {
        return missing;
    }
    return JsonExt::intValue(record->objectForKey(side));
}

} // namespace

bool VsMatchView::isFinished(const std::string& situation) {
    return situation == VsModel::kYouWin || situation == VsModel::kYouLose || situation == VsModel::kDraw;
}

int VsMatchView::progress(int round1, int round2, int round3) {
    // Tested from the last round back, so the latest score decides even after a gap: (500, -1,
    // 300) gives 3, and (500, 0, -1) gives 1.
    if (round3 > 0) {
        return 3;
    }
    if (round2 >= 1) {
        return 2;
    }
    return round1 >= 1 ? 1 : 0;
}

std::array<float, 2> VsMatchView::barShares(int self, int opponent, const std::string& turnLabel,
                                            bool hidden) {
    std::array<float, 2> shares{0.05f, 0.05f};
    // Added as long long, since the sum of two large int scores could overflow.
    const long long sum = static_cast<long long>(self) + opponent;
    if (sum > 0) {
        // Each side keeps a stub of 0.05 and the other 0.9 is split by score: 300 against 100
        // gives 0.725 and 0.275, 0 against 100 gives 0.05 and 0.95.
        shares[0] = 0.05f + 0.9f * static_cast<float>(static_cast<double>(self) / static_cast<double>(sum));
        shares[1] =
            0.05f + 0.9f * static_cast<float>(static_cast<double>(opponent) / static_cast<double>(sum));
    }
    // Placed last so that it overrides the split above. A score of -1 would otherwise distort it:
    // -1 against 100 sums to 99 and pushes the opponent's share past 0.95. Two zeros are equal and
    // also end up even.
    if (turnLabel == VsModel::kYourTurn || turnLabel == VsModel::kTheirTurn || hidden || self < 0 ||
        opponent < 0 || self == opponent) {
        shares = {0.5f, 0.5f};
    }
    return shares;
}

VsMatchView::Badge VsMatchView::badge(int selfPoints, int opponentPoints) {
    // Points missing from the record read as 0, so a round without points gets no badge; 2 against
    // 1 gives SelfWins, 3 against 0 gives None.
    if (selfPoints < 1 || opponentPoints < 1) {
        return Badge::None;
    }
    return selfPoints > opponentPoints ? Badge::SelfWins : Badge::OpponentWins;
}

VsMatchView VsMatchView::read(const std::string& situation, const Array* scores, const Array* pts) {
    VsMatchView view;
    view.situation_ = situation;
    for (int r = 0; r < kRounds; ++r) {
        VsRoundView& round = view.rounds_[static_cast<std::size_t>(r)];
        round.self = sideOf(scores, r, "self", -1);
        round.opponent = sideOf(scores, r, "opponent", -1);
        round.selfPoints = sideOf(pts, r, "self", 0);
        round.opponentPoints = sideOf(pts, r, "opponent", 0);
    }
    // Progress has to be known for all rounds before the second loop, whose turn marks compare
    // against it.
    view.selfProgress_ = progress(view.rounds_[0].self, view.rounds_[1].self, view.rounds_[2].self);
    view.opponentProgress_ =
        progress(view.rounds_[0].opponent, view.rounds_[1].opponent, view.rounds_[2].opponent);

    const bool finished = isFinished(situation);
    std::string label;
    int selfTotal = 0;
    int opponentTotal = 0;
    for (int r = 0; r < kRounds; ++r) {
        VsRoundView& round = view.rounds_[static_cast<std::size_t>(r)];
        // Once set, the label sticks. With "your turn" and own scores 500, -1, -1, round 1 stays
        // without a label and rounds 2 and 3 carry it; only round 2 gets the mark, as its number
        // is the progress of 1 plus 1.
        if (label.empty()) {
            if (situation == VsModel::kYourTurn && round.self < 0) {
                label = VsModel::kYourTurn;
            } else if (situation == VsModel::kTheirTurn && round.opponent < 0) {
                label = VsModel::kTheirTurn;
            }
        }
        round.turnLabel = label;
        // An unfinished match must not give away what the opponent scored in a round the player
        // has still to play.
        round.hidden = !finished && round.opponent >= 0 && round.self < 0;
        const int number = r + 1;
        round.selfTurnMark =
            round.self < 0 && label == VsModel::kYourTurn && number == view.selfProgress_ + 1;
        round.opponentTurnMark =
            round.opponent < 0 && label == VsModel::kTheirTurn && number == view.opponentProgress_ + 1;
        if (round.self >= 0) {
            selfTotal += round.self;
        }
        // A hidden score is left out of the total too, or the sum would reveal it: 400 shown and
        // 300 hidden add up to 400.
        if (round.opponent >= 0 && !round.hidden) {
            opponentTotal += round.opponent;
        }
    }
    view.total_.self = selfTotal;
    view.total_.opponent = opponentTotal;
    view.total_.turnLabel = label;
    // Total points come from the record after the last round, not from adding up the rounds.
    view.total_.selfPoints = sideOf(pts, kRounds, "self", 0);
    view.total_.opponentPoints = sideOf(pts, kRounds, "opponent", 0);
    return view;
}

VsMatchView VsMatchView::current() {
    VsModel* model = VsModel::getInstance();
    return read(model->getSituation(), model->getScores(), model->getPts());
}

std::string situationWord(const std::string& situation) {
    // Tested before the table, because an empty key would otherwise fall through to the game over
    // wording.
    if (situation.empty()) {
        return {};
    }
    static const std::pair<const char*, const char*> kWords[] = {
        {VsModel::kYourTurn, "WORD_VS_YOUR_TURN"}, {VsModel::kTheirTurn, "WORD_VS_THEIR_TURN"},
        {VsModel::kYouWin, "WORD_VS_YOU_WIN"},     {VsModel::kYouLose, "WORD_VS_YOU_LOSE"},
        {VsModel::kDraw, "WORD_VS_DRAW"},
    };
    for (const auto& [key, word] : kWords) {
        if (situation == key) {
            return LocalizedString::getLocalizedString(word);
        }
    }
    return LocalizedString::getLocalizedString("WORD_VS_GAME_OVER");
}
