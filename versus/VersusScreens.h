#pragma once
// Registers the versus screens: the routes the main screen and the save lead to ("versusStatus",
// "versusResult", "versusTab"), the saved round's answer into the versus model, and the screen
// names for opening each one alone.

#include <functional>

class TransferDataModel;

void registerVersusScreens();

// What a saved round's answer means for the versus model: the match id (a new match's becomes
// known here), situation, scores, points and whether an interstitial is due.
void applyVersusRoundAnswer(TransferDataModel* model);

// A folder above (the event model's owner) adds its part of a saved round's answer.
void setVersusRoundAnswerExtra(std::function<void(TransferDataModel*)> extra);
