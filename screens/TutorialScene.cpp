/*
 * Shows the tutorial page by page with arrows and a counter, and sends the player on when they
 * leave. TutorialPages owns the current page: showPage swaps its sprite, sets the arrows, calls
 * the pageShown hook and then has everything placed. The two screens built on it each add a button
 * to the shared menu and extend layout, so that button must exist before showPage is called. init
 * loads the sprite sheets; the ways out set leaving_, which blocks further taps, and unload the
 * sheets before the screen changes.
 */
#include "screens/TutorialScene.h"

#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "engine/action/ActionIntervals.h"
#include "engine/action/Animation.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "screens/MainScene.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"

using namespace engine;

namespace {

// Loading and unloading both walk this list, so a sheet added here is also released again.
const char* kSheets[] = {"TextureTutorial1.plist", "TextureTutorial2.plist", "TextureTutorial3.plist",
                         "TextureTutorial4.plist"};

// A frame from the loaded sheets wins; otherwise the name is taken as a picture file, so a page
// can come from either source.
RefPtr<Sprite> frameSprite(const std::string& name) {
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return Sprite::createWithSpriteFrameName(name);
    }
    return Sprite::create(name);
}

bool nonEmpty(const Array* array) {
    return array && !array->empty();
}

} // namespace

// --- The pages ------------------------------------------------------------------------------------------

void TutorialPages::loadSheets() {
    for (const char* sheet : kSheets) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}

void TutorialPages::unloadSheets() {
    for (const char* sheet : kSheets) {
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    }
}

bool TutorialPages::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    // The sheets come first because showPage looks its frames up by name in the cache.
    loadSheets();
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 5);
    counter_ = Label::createWithTTF("", "ArialRoundedMTBold", 30);
    counter_->setTextColor(Color4B{255, 255, 255, 255});
    counter_->enableOutline(Color4B{90, 50, 20, 255}, 2);
    addChild(counter_, 20);
    next_ = ScreenParts::button("Button_ArrowGreen.png", "Button_ArrowGreenOn.png",
                                makeSelector(this, &TutorialPages::btnNextCallback));
    prev_ = ScreenParts::button("Button_ArrowGreen.png", "Button_ArrowGreenOn.png",
                                makeSelector(this, &TutorialPages::btnPrevCallback));
    // Both arrows use the same picture; a negative x scale mirrors this one to point back.
    prev_->setScaleX(-1);
    menu_ = Menu::create({next_, prev_});
    menu_->setPosition(0, 0);
    addChild(menu_, 30);
    return true;
}

void TutorialPages::showPage(int page) {
    // Out-of-range pages are pulled to the nearest end: 0 becomes 1 and 12 becomes 10.
    page_ = std::clamp(page, 1, kPageCount);
    // The old sprite has to leave its parent before the pointer is replaced, or it would stay on
    // screen under the new page.
    if (pageSprite_) {
        pageSprite_->removeFromParent();
    }
    if (page_ == 2 || page_ == 3) {
        const std::string first = "Tutorial" + std::to_string(page_) + "_1.png";
        const std::string second = "Tutorial" + std::to_string(page_) + "_2.png";
        pageSprite_ = frameSprite(first);
        std::vector<RefPtr<SpriteFrame>> frames;
        for (const std::string& name : {first, second}) {
            if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
                frames.emplace_back(frame);
            }
        }
        // Both frames are needed for the animation. If one is missing from the cache, the page
        // stays a still picture. Page 2 flips quickly, at 0.1 a frame, page 3 slowly, at 1.0.
        if (frames.size() == 2) {
            auto animation = Animation::createWithSpriteFrames(frames, page_ == 2 ? 0.1f : 1.0f);
            pageSprite_->runAction(RepeatForever::create(Animate::create(animation)));
        }
    } else {
        pageSprite_ = frameSprite("Tutorial" + std::to_string(page_) + ".png");
    }
    addChild(pageSprite_, 10);
    counter_->setString(std::to_string(page_) + " / " + std::to_string(kPageCount));
    // The arrows end at the first and last page: page 1 has only next, page 10 only back.
    next_->setVisible(page_ < kPageCount);
    next_->setEnabled(page_ < kPageCount);
    prev_->setVisible(page_ > 1);
    prev_->setEnabled(page_ > 1);
    // The hook runs before the placing, so a button whose picture it changes is placed in its new
    // form.
    pageShown();
    initPosition();
}

void TutorialPages::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    board_->setVisible(false);
    // Landscape shrinks the page to fit and never enlarges it. A window 540 high gives (540 - 120)
    // / 600 = 0.7, so half is 168, the arrows stand 218 from the page's centre and the counter 240
    // below it. In portrait the scale is 1 and these distances are 290 and 330.
    const float pageScale = landscape ? std::min(1.0f, (window.height - 120) / 600.0f) : 1.0f;
    const Vec2 pageCentre = landscape ? Vec2(centre.x - 120, centre.y + 20) : Vec2(centre.x, centre.y + 80);
    if (pageSprite_) {
        pageSprite_->setScale(pageScale);
        pageSprite_->setPosition(pageCentre);
    }
    const float half = 240 * pageScale;
    counter_->setPosition(pageCentre.x, pageCentre.y - 300 * pageScale - 30);
    next_->setPosition(pageCentre.x + half + 50, pageCentre.y);
    prev_->setPosition(pageCentre.x - half - 50, pageCentre.y);
}

void TutorialPages::btnNextCallback(Ref*) {
    // Once the player is leaving, the sheets are unloaded, so no further page may be built.
    if (!leaving_ && page_ < kPageCount) {
        showPage(page_ + 1);
    }
}

void TutorialPages::btnPrevCallback(Ref*) {
    if (!leaving_ && page_ > 1) {
        showPage(page_ - 1);
    }
}

// --- From the settings ----------------------------------------------------------------------------------

RefPtr<Scene> SettingTutorialScene::scene() {
    RefPtr<SettingTutorialScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("Setting/Tutorial");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<SettingTutorialScene> SettingTutorialScene::create() {
    RefPtr<SettingTutorialScene> screen = makeRef<SettingTutorialScene>();
    return screen->init() ? screen : nullptr;
}

bool SettingTutorialScene::init() {
    if (!TutorialPages::init()) {
        return false;
    }
    // Created before showPage, since this class's layout uses close_ without a null check.
    close_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                 makeSelector(this, &SettingTutorialScene::btnCloseCallback));
    menu_->addChild(close_);
    showPage(1);
    return true;
}

void SettingTutorialScene::layout(bool landscape) {
    TutorialPages::layout(landscape);
    const Size window = Director::getInstance()->getWinSize();
    close_->setPosition(window.width - 50, window.height - (landscape ? 50 : 60));
}

void SettingTutorialScene::btnCloseCallback(Ref*) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    unloadSheets();
    // goTo tells whether it could open the route; the main screen is the fallback if the settings
    // cannot be opened.
    if (!Routes::goTo("settings")) {
        Routes::goTo("main");
    }
}

void SettingTutorialScene::keyBackClicked() {
    // The back key shares the button's path, including its leaving_ guard; the null sender is
    // harmless because the callback ignores it.
    btnCloseCallback(nullptr);
}

// --- For a new player -----------------------------------------------------------------------------------

RefPtr<Scene> TutorialScene::scene() {
    RefPtr<TutorialScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("Tutorial");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<TutorialScene> TutorialScene::create() {
    RefPtr<TutorialScene> screen = makeRef<TutorialScene>();
    return screen->init() ? screen : nullptr;
}

bool TutorialScene::init() {
    if (!TutorialPages::init()) {
        return false;
    }
    skip_ =
        ScreenParts::button("Button_Skip.png", "", makeSelector(this, &TutorialScene::btnSkipCallback), true);
    skip_->setScale(0.8f);
    menu_->addChild(skip_);
    showPage(1);
    return true;
}

void TutorialScene::pageShown() {
    const bool showTry = getPage() >= kTryFromPage;
    // Pictures change only when the limit is crossed: from page 6 to 7 the button turns to try,
    // and from 7 back to 6 it turns to skip again.
    if (showTry == showsTry_ && skip_) {
        return;
    }
    showsTry_ = showTry;
    if (auto* item = dynamic_cast<MenuItemSprite*>(skip_.get())) {
        auto up = ScreenParts::localeSprite(showTry ? "Button_try.png" : "Button_Skip.png");
        auto down = ScreenParts::localeSprite(showTry ? "Button_try.png" : "Button_Skip.png");
        // The pressed look is the same picture tinted darker. It needs a sprite of its own, or the
        // tint would show on the normal state too.
        down->setColor(Color3B{170, 170, 170});
        item->setNormalImage(up);
        item->setSelectedImage(down);
    }
}

void TutorialScene::layout(bool landscape) {
    TutorialPages::layout(landscape);
    const Size window = Director::getInstance()->getWinSize();
    if (landscape) {
        skip_->setPosition(window.width - 150, window.height / 2 - 200);
    } else {
        skip_->setPosition(window.width / 2, 90);
    }
}

void TutorialScene::btnSkipCallback(Ref*) {
    // A second tap during the change of screen would otherwise report the event and navigate
    // twice.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    unloadSheets();
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenModeSelectFromTutorial");
    goToNextScreen();
}

// The order sets the priority: rankings, then the present, then the main screen. A step is taken
// only if it has data and its route opens; otherwise the next is tried. A present_qty of 0, which
// the server sends when the day's bonus was already given, skips the bonus screen.
void TutorialScene::goToNextScreen() {
    UserModel* user = UserModel::getInstance();
    if ((nonEmpty(user->getLastWeekRanking()) || nonEmpty(user->getLaterEventFriendRanking()) ||
         nonEmpty(user->getLaterEventWorldRanking())) &&
        Routes::goTo("laterEventRanking")) {
        return;
    }
    const Dictionary* bonus = user->getBonus();
    if (bonus && JsonExt::intValue(bonus->objectForKey("present_qty")) > 0 && Routes::goTo("loginBonus")) {
        return;
    }
    if (!Routes::goTo("main")) {
        // The last resort when the route fails: the main scene is built here and put in directly.
        if (auto main = MainScene::scene()) {
            Director::getInstance()->replaceScene(main);
        }
    }
}

void TutorialScene::keyBackClicked() {
    if (leaving_) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("move", "tap", "keyBackClicked");
    leaving_ = true;
    unloadSheets();
    // Back returns to the title and does not go on to the day's screens as the skip button does.
    Routes::goToTitle(0);
}
