#pragma once
// The item selection before a versus round: the single play's screen on the battle background,
// whose play button registers the round with "vs4/start/" (the model's match, opponent and
// random flag) and opens a versus play. When the server refuses the start because the match moved
// on meanwhile (the opponent played, the turn ran out), the match is fetched again and its status
// shown as it now stands. The back key leads back to the status.

#include "play/ItemSelectScene.h"

class VsItemSelectScene : public ItemSelectScene {
public:
    static constexpr const char* kVersusStartPath = "vs4/start/";
    static constexpr const char* kStatusPath = "vs4/opponentStatus/";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<VsItemSelectScene> create();
    VsItemSelectScene();
    ~VsItemSelectScene() override;

    void successMatchStatus(TransferDataModel* model);
    void failMatchStatus();

protected:
    const char* startPath() const override { return kVersusStartPath; }
    void addStartParameters(engine::Dictionary& parameters) const override;
    void completeSetup(PlaySetup& setup) const override;
    std::string backgroundFile(bool landscape) const override {
        return landscape ? "Background_Battle-LS.png" : "Background_Battle.png";
    }
    void leaveBack() override;
    bool startRefused(int header) override;
};
