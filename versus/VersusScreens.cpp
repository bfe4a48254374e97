#include "versus/VersusScreens.h"

#include "app/kit/Routes.h"
#include "model/UserModel.h"

void registerVersusScreens() {
    // Back from a versus flow: the main screen, opened on its versus tab.
    Routes::setRoute("versusTab", [] {
        UserModel::getInstance()->setIsVsMode(true);
        Routes::goTo("main");
    });
}
