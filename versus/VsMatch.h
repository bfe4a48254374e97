#pragma once
// How a match reads on the player's side: whose turn each round is, which of the opponent's
// scores stay hidden until the player has played that round, how far each side has played, the
// totals, the bars' shares and the points badges. The server decides turns, points and outcomes;
// this only reads what it sent. Missing rounds read as not played and missing points as 0;
// records past the third round (the fourth points record: the totals) are ignored.

#include <array>
#include <string>

namespace engine {
class Array;
}

struct VsRoundView {
    // The play scores; negative when that side has not played the round.
    int self = -1;
    int opponent = -1;
    // The opponent's score is there but not shown (the player has not played this round yet).
    bool hidden = false;
    // "your turn", "their turn" or empty: the turn round and every round after it carry it.
    std::string turnLabel;
    // The turn badge replaces the player's or the opponent's score in this round.
    bool selfTurnMark = false;
    bool opponentTurnMark = false;
    int selfPoints = 0;
    int opponentPoints = 0;
};

class VsMatchView {
public:
    static constexpr int kRounds = 3;
    enum class Badge { None, SelfWins, OpponentWins };

    // Reads the situation key with the "scores" and "pts" arrays of a match description.
    static VsMatchView read(const std::string& situation, const engine::Array* scores,
                            const engine::Array* pts);
    // The match in the versus model.
    static VsMatchView current();

    // "you win", "you lose" and "draw": nothing is hidden any more. "game over" is not finished.
    static bool isFinished(const std::string& situation);
    // 3, 2, 1 or 0: the last round played (a round counts once its score is above 0).
    static int progress(int round1, int round2, int round3);
    // The bars' shares of a round panel, each between 0.05 and 0.95; both 0.5 while the round
    // is not decided for the player's eyes.
    static std::array<float, 2> barShares(int self, int opponent, const std::string& turnLabel, bool hidden);
    // Who gets the win badge: nobody when either side has less than 1 point; equal points put
    // the win badge on the opponent's side.
    static Badge badge(int selfPoints, int opponentPoints);

    const std::string& situation() const { return situation_; }
    bool finished() const { return isFinished(situation_); }
    const VsRoundView& round(int index) const { return rounds_[static_cast<std::size_t>(index)]; }
    // The total panel: the player's played scores against the opponent's played, shown scores,
    // the label left after round 3, the fourth points record.
    const VsRoundView& total() const { return total_; }
    int selfProgress() const { return selfProgress_; }
    int opponentProgress() const { return opponentProgress_; }

private:
    std::string situation_;
    std::array<VsRoundView, kRounds> rounds_{};
    VsRoundView total_{};
    int selfProgress_ = 0;
    int opponentProgress_ = 0;
};

// A situation key in the player's language ("your turn" -> "Your Turn", ...); the server's keys
// are the game's own words, never shown as they are. Any other non-empty key reads as game over;
// an empty one (no match yet) as nothing.
std::string situationWord(const std::string& situation);
