/*
 * Fills the message screen of its base class from the result model's rank target list.
 * readMessageList shows page 1, recordsOfPage supplies that page or null, and markSent writes into
 * the same entries the list was built from. A guest gets the sign-in dialog instead of a list.
 */
#include "play/GameResultRankUpPostScene.h"

#include "app/kit/LoadingLayer.h"
#include "engine/scene/Scene.h"
#include "model/UserModel.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"

using namespace engine;

RefPtr<Scene> GameResultRankUpPostScene::scene(const std::string& type, const std::string& value,
                                               std::shared_ptr<bool> posted) {
    GAISupport::GAIWrapper::sendView("GameResult/Post");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<GameResultRankUpPostScene> screen = create(type, value, std::move(posted))) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<GameResultRankUpPostScene> GameResultRankUpPostScene::create(const std::string& type,
                                                                    const std::string& value,
                                                                    std::shared_ptr<bool> posted) {
    RefPtr<GameResultRankUpPostScene> screen = makeRef<GameResultRankUpPostScene>();
    // The rank target entries keep their picture under "pic", the key GameResultRankUpScene::plate
    // reads too. It is set ahead of initWithType so that it is in place during initialisation.
    screen->pictureKey_ = "pic";
    return screen->initWithType(type, value, std::move(posted)) ? screen : nullptr;
}

Array* GameResultRankUpPostScene::recordsOfPage(int page) {
    Array* targets = ResultModel::getInstance()->getRankTarget();
    // An empty list gives null just as a missing one does, so readMessageList needs a single test
    // before showNoList.
    return page == 1 && targets && !targets->empty() ? targets : nullptr;
}

void GameResultRankUpPostScene::readMessageList() {
    // Done ahead of the guest and empty-list returns, so neither leaves the loading layer up.
    LoadingLayer::hideLoading(this, true);
    if (UserModel::getInstance()->getIsGuset()) {
        showSignInDialog();
        return;
    }
    currentPage_ = 1;
    lastPage_ = 1;
    updatePageLabel();
    Array* targets = recordsOfPage(1);
    if (!targets) {
        showNoList();
        return;
    }
    pages_[1] = targets;
    showPage(targets);
}

void GameResultRankUpPostScene::markSent(const std::string& fid) {
    // The very entries of the result model, so the list shows them sent when opened again.
    if (Array* targets = ResultModel::getInstance()->getRankTarget()) {
        for (const RefPtr<Ref>& item : *targets) {
            // The loop goes on after a match, so several entries with the same fid are all marked.
            auto* record = dynamic_cast<Dictionary*>(item.get());
            if (record && record->valueForKey("fid") == fid) {
                record->setString("1", "sent");
            }
        }
    }
}
