/*
 * Builds the closed event's ranking screen on top of EventRankingScene and, when it is left, wipes
 * the event's data from the user model before going to "main".
 */
#include "screens/LaterEventRankingScene.h"

#include "app/kit/Routes.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "model/UserModel.h"
#include "screens/ScrollRows.h"
#include "services/GAIWrapper.h"

using namespace engine;

RefPtr<Scene> LaterEventRankingScene::scene() {
    RefPtr<LaterEventRankingScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    GAISupport::GAIWrapper::sendView("LaterEventRankingScene");
    return scene;
}

RefPtr<LaterEventRankingScene> LaterEventRankingScene::create() {
    RefPtr<LaterEventRankingScene> screen = makeRef<LaterEventRankingScene>();
    return screen->init() ? screen : nullptr;
}

// The rankings become empty arrays, not null. The empty name is enough for
// LaterWeekRankingScene::nextRoute to pass this screen by.
void LaterEventRankingScene::clearLaterEvent() {
    UserModel* user = UserModel::getInstance();
    user->setLaterEventName("");
    user->setLaterEventStartDate("");
    user->setLaterEventEndDate("");
    user->setLaterEventSelfPoint(0);
    user->setLaterEventWorldSelfRank(0);
    user->setLaterEventFriendSelfRank(0);
    user->setLaterEventWorldRanking(Array::create());
    user->setLaterEventFriendRanking(Array::create());
}

void LaterEventRankingScene::leave() {
    // Once leaving has begun, further calls neither clear the data nor change the route again.
    if (leaving_) {
        return;
    }
    clearLaterEvent();
    leaveThen([] { Routes::goTo("main"); });
}
