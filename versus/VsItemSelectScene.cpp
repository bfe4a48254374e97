/*
 * Fills in the hooks of the single play's item selection with the match held in VsModel: its ids
 * and random flag go into the start request and into the play setup. When the start is refused
 * with one of two known codes, the match's status is requested, written into VsModel and shown by
 * a new status scene; if that request fails as well, the screen becomes usable again. The match
 * must already be in VsModel when the screen opens, as its ids are used here unchecked.
 */
#include "versus/VsItemSelectScene.h"

#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SelectToggle.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/RareItemDialog.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"
#include "versus/VsStatusScene.h"

using namespace engine;

namespace {
// The server's refusals of a start for a match that is not (or no longer) the player's to play.
constexpr int kNotYourMatch = -5000;
constexpr int kRefused = -9999;
} // namespace

VsItemSelectScene::VsItemSelectScene() = default;
VsItemSelectScene::~VsItemSelectScene() = default;

RefPtr<Scene> VsItemSelectScene::scene() {
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<VsItemSelectScene> screen = create()) {
        scene->addChild(screen);
    }
    GAISupport::GAIWrapper::sendView("VS/ItemSelect");
    return scene;
}

RefPtr<VsItemSelectScene> VsItemSelectScene::create() {
    RefPtr<VsItemSelectScene> screen = makeRef<VsItemSelectScene>();
    return screen->init() ? screen : nullptr;
}

void VsItemSelectScene::addStartParameters(Dictionary& parameters) const {
    VsModel* vs = VsModel::getInstance();
    parameters.setString(vs->getVsid(), "vsid");
    parameters.setString(vs->getOpponentUid(), "opponent_uid");
    // The request carries the flag as the text "1" or "0", while completeSetup() passes it on as a
    // number.
    parameters.setString(vs->getRandomFlg() ? "1" : "0", "random_flg");
}

void VsItemSelectScene::completeSetup(PlaySetup& setup) const {
    VsModel* vs = VsModel::getInstance();
    setup.versus = true;
    setup.vsid = vs->getVsid();
    setup.opponentUid = vs->getOpponentUid();
    setup.randomFlag = vs->getRandomFlg() ? 1 : 0;
    // This reaches beyond the setup: the mode flag is shared through UserModel, and VsHNSetScene,
    // for one, chooses its background by it.
    UserModel::getInstance()->setIsVsMode(true);
}

void VsItemSelectScene::leaveBack() {
    // Disabled first, so that no tap can start a round during the half second before the scene
    // changes.
    setEnabled(false);
    releaseAnimation();
    scheduleOnce([](float) { Director::getInstance()->replaceScene(VsStatusScene::scene()); }, 0.5f,
                 "VsItemSelectScene::leave");
}

bool VsItemSelectScene::startRefused(int header) {
    // The result tells the caller whether the refusal is dealt with here: -5000 starts the status
    // request and returns true, while a code such as -1 returns false and stays with the caller.
    if (header != kNotYourMatch && header != kRefused) {
        return false;
    }
    // The match is not where this screen thought it was: show it as the server sees it now.
    VsModel* vs = VsModel::getInstance();
    setEnabled(false);
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(vs->getVsid(), "vsid");
    parameters->setString(vs->getOpponentUid(), "opponent_uid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &VsItemSelectScene::successMatchStatus, &VsItemSelectScene::failMatchStatus);
    request->asyncConnection(kStatusPath, parameters.get());
    return true;
}

void VsItemSelectScene::successMatchStatus(TransferDataModel* model) {
    auto* description = model ? refCast<Dictionary>(model->getDetail()) : nullptr;
    // The answer counts only with a model, a header of 0 and a dictionary as its detail; anything
    // else is handled like a failed connection.
    if (!model || model->getHeader() != 0 || !description) {
        failMatchStatus();
        return;
    }
    LoadingLayer::hideLoading(this, false);
    // The model is updated before the status scene is created, so that the scene finds the new
    // state of the match.
    VsModel::getInstance()->setMatchDescription(description);
    Director::getInstance()->replaceScene(VsStatusScene::scene());
}

void VsItemSelectScene::failMatchStatus() {
    LoadingLayer::hideLoading(this, true);
    // Undoes the lock set by startRefused(). It comes before the dialog, so the screen is usable
    // even if no dialog can be made.
    setEnabled(true);
    auto dialog = SingleButtonDialogScene::createWithModal(
        LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    if (dialog) {
        addChild(dialog, kFailDialogZ);
    }
}
