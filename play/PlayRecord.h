#pragma once
// What a play is started with and what it ends with. Item selection (single or versus) fills a
// PlaySetup and opens the play screen with it; when the board has finished, the play screen hands
// a PlayOutcome to the save, which sends it and fills the result model from the answer.

#include "puzzle/PuzzleTypes.h"

#include <cstdint>
#include <string>

struct PlaySetup {
    // A versus round (saved with "vs4/result/") rather than a single play ("game4/result/").
    bool versus = false;
    // The items paid for at the start, as comma-joined ids: "n1".."n4" and "r1"/"r2". The same
    // texts the result model keeps as its normal-item and rare-item lists.
    std::string normalItems;
    std::string rareItems;
    // The versus round's match: its id ("-1" while the match does not exist on the server yet,
    // the first round against a new opponent), the opponent and the random-opponent flag.
    std::string vsid = "-1";
    std::string opponentUid;
    int randomFlag = 0;

    // The item flags of the play: every known id of the lists sets its flag, others are ignored.
    // "r3" (the paid extension) is never read from the lists; it is bought during the play.
    tk::puzzle::_UsedItem usedItem() const;
};

struct PlayOutcome {
    bool versus = false;
    // The score board's score at the end of the play.
    std::uint32_t score = 0;
    // The used-items text of the save: "r3" when the extension was bought, then "n4" when that
    // item was used, joined with ","; empty when neither.
    std::string usedItems;
    // The extension was bought: its pearls are taken only once the result has been saved.
    bool extensionBought = false;
    int extensionCost = 0;
    // Item "n4": the level bonus counts double.
    bool doubleLevelBonus = false;
    // The versus round's match, as in PlaySetup.
    std::string vsid = "-1";
    std::string opponentUid;
    int randomFlag = 0;
};

// The used-items text for the two flags that change a result.
std::string usedItemsText(const tk::puzzle::_UsedItem& items);
