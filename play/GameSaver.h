#pragma once
// Saving a finished play. The play screen hands over what the play ended with; the saver sends
// "game4/result/" (single play) or "vs4/result/" (versus round), fills the result model from a
// complete answer and opens the result chain. A save that fails, or whose answer is refused,
// garbled or incomplete, is reported to the server's error log and offered again over the play
// screen, as often as the player likes; the player may instead give up, which gives back the
// play's pearls and one milk in the local model, or close the warning and leave without them.
//
// The saver lives while its request or one of its dialogs holds it; it holds the play screen
// until it leaves it.

#include "engine/base/Value.h"
#include "play/PlayRecord.h"

#include <functional>
#include <string>

class AndroidLayer;
class TransferDataModel;

class GameSaver : public engine::Ref {
public:
    static constexpr const char* kSinglePath = "game4/result/";
    static constexpr const char* kVersusPath = "vs4/result/";
    static constexpr const char* kRetirePath = "game4/retire/";
    static constexpr int kFailDialogTag = 100;
    static constexpr int kFailDialogZ = 20000;
    static constexpr int kWarningDialogTag = 101;
    static constexpr int kWarningDialogZ = 10001;
    static constexpr float kDialogFontSize = 32;

    // Starts the save of the play on the screen (the board has finished, or a versus round is quit).
    static engine::RefPtr<GameSaver> saveGameResult(AndroidLayer* screen, const PlayOutcome& outcome);

    // Tells the server that the open single play is abandoned; `then` runs once its answer (or its
    // failure) is in.
    static void sendRetire(const std::string& usedItems, std::function<void()> then = {});

    // What a saved versus round's answer changes beyond the result model (the match and the event);
    // the versus screens set it at start.
    using VersusAnswerHandler = std::function<void(TransferDataModel*)>;
    static void setVersusAnswerHandler(VersusAnswerHandler handler);

    // The report's "steps" text: the answer's "steps" entries joined with ",", in brackets.
    static std::string stepsText(const TransferDataModel* model);

    // --- The save's stages, in order -------------------------------------------------------------
    void saveGameResult();
    void successSaveResult(TransferDataModel* model);
    // A failed request (no model) or a refused or unusable answer.
    void failSaveResult(TransferDataModel* model);
    void failSaveResultRequest();
    // The first dialog's Yes (send again) and No (the warning).
    void reSendResultData(engine::Ref* sender);
    void btnColoseDialog(engine::Ref* sender);
    // The warning's Yes (give up, with the refund) and No (send again).
    void btnWarningDiaLog(engine::Ref* sender);
    // Leaves without the refund.
    void btnCloseWarningDiaLog(engine::Ref* sender);

    const PlayOutcome& getOutcome() const { return outcome_; }
    // Saves sent so far (the first and every retry).
    int getSendCount() const { return sendCount_; }

    GameSaver() = default;

private:
    bool init(AndroidLayer* screen, const PlayOutcome& outcome);
    // Fills the models from a complete single or versus answer; false (nothing written) otherwise.
    bool applySingleAnswer(TransferDataModel* model);
    bool applyVersusAnswer(TransferDataModel* model);
    void takeExtensionPearls();
    void sendErrorReport(TransferDataModel* model);
    void showFailDialog();
    void showWarningDialog();
    void giveBackPlayCosts();
    // Leaves the play screen for the main screen with its music.
    void leaveToMain();
    void setScreenMenus(bool enable);

    engine::RefPtr<AndroidLayer> screen_;
    PlayOutcome outcome_;
    int sendCount_ = 0;
    bool finished_ = false;
};
