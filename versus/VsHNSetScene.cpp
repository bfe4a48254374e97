/*
 * Lets the player edit the versus nickname and pick one of the numbered icons, sends both to the
 * server and copies them into VsModel only once the server has accepted them. A tap on an icon
 * merely changes icon_ and moves the marker; the decision button checks the name, locks the screen
 * and starts the request, and either outcome ends in showMessage(). Closing that message unlocks
 * the screen for another try or calls leave(), which slides the content out and then changes the
 * scene. leaving_ is never reset, so the exit runs once per screen.
 */
#include "versus/VsHNSetScene.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/MenuItemSprite.h"
#include "host/Settings.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"

#include <cstdio>
#include <cstdlib>

using namespace engine;

namespace {

std::string& iconBaseUrl() {
    // Created on first use and handed out by reference, so the setter and anonymousIconUrl() work
    // on the same string.
    static std::string url;
    return url;
}

// A sheet's picture by frame name.
RefPtr<Sprite> picture(const std::string& name) {
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(name);
    // An empty sprite stands in for a missing frame, so callers can position and scale the result
    // without a null check.
    return sprite ? sprite : Sprite::create();
}

// A worded picture: its file in the player's language.
RefPtr<Sprite> wordedPicture(const std::string& name) {
    RefPtr<Sprite> sprite = Sprite::create(LocalizedString::getLocaleImagePath(name));
    return sprite ? sprite : Sprite::create();
}

} // namespace

void VsHNSetScene::setAnonymousIconBaseUrl(const std::string& url) {
    iconBaseUrl() = url;
}

std::string VsHNSetScene::anonymousIconUrl(int icon) {
    // The configured base is read at each call, so a change of either setting applies to the next
    // address built.
    std::string base = iconBaseUrl().empty() ? host::settings().serverBaseUrl : iconBaseUrl();
    // Trailing slashes go because the path below brings its own: a base ending in "//" loses both,
    // and icon 3 then adds "/Images/Anonymous/Anonymous_3.png". The empty() test must come first,
    // since back() on an empty string is undefined.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    // The fixed text takes 32 characters and a 32-bit int at most 11, so 64 bytes hold the path
    // for whatever number is passed.
    char path[64];
    std::snprintf(path, sizeof path, "/Images/Anonymous/Anonymous_%d.png", icon);
    return base + path;
}

RefPtr<Scene> VsHNSetScene::scene() {
    GAISupport::GAIWrapper::sendView("VS/Status");
    RefPtr<Scene> scene = Scene::create();
    // When init() fails the scene is still returned, only without this screen in it.
    if (RefPtr<VsHNSetScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<VsHNSetScene> VsHNSetScene::create() {
    auto screen = makeRef<VsHNSetScene>();
    return screen->init() ? screen : nullptr;
}

// Creates the nodes once; their places come from layout(), which uses them without null checks, so
// they must exist before initPosition() at the end.
bool VsHNSetScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    // picture() looks its frames up by name in this cache, so the sheet is loaded before the icon
    // buttons are built.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Packer_Account.plist");
    VsModel* vs = VsModel::getInstance();
    // The model's icon (a choice outside 1..4 shows no marker); 1 when none is known yet.
    icon_ = vs->getIcon().empty() ? 1 : engine::textToInt(vs->getIcon());
    // Starts without a picture because layout() chooses one by orientation and mode. It is a child
    // of the screen and not of content_, so it stays in place while leave() slides the rest away.
    background_ = Sprite::create();
    addChild(background_, 0);
    content_ = Node::create();
    addChild(content_, 10);
    plate_ = Sprite::create("Background_WhiteWood-LS.png");
    content_->addChild(plate_, 0);
    title_ = wordedPicture("Title_ProfChange.png");
    content_->addChild(title_, 2);
    nameHeadline_ = wordedPicture("Headline_ChangeName.png");
    content_->addChild(nameHeadline_, 2);
    iconHeadline_ = wordedPicture("Headline_ChangeIcon.png");
    content_->addChild(iconHeadline_, 2);

    nameBox_ = EditBox::create(Size(380, 64), Scale9Sprite::create("Background_NameBox.png"));
    nameBox_->setPlaceHolder(LocalizedString::getLocalizedString("WORD_HN_MAX_LENGTH"));
    nameBox_->setMaxLength(kMaxLength);
    nameBox_->setReturnType(EditBox::KeyboardReturnType::Done);
    nameBox_->setFontColor(Color3B{60, 30, 10});
    nameBox_->setText(vs->getNickName());
    nameBox_->setDelegate(this);
    content_->addChild(nameBox_, 3);

    std::vector<RefPtr<MenuItem>> items;
    for (int i = 0; i < kIcons; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Anonymous_%d.png", i + 1);
        icons_[static_cast<std::size_t>(i)] = RefPtr<MenuItem>(
            MenuItemSprite::create(picture(name), nullptr, [this](Ref* sender) { btnIconCallback(sender); }));
        // The tag carries the icon number back to btnIconCallback(): array index 0 has tag 1,
        // index 3 has tag 4. The same number is sent to the server.
        icons_[static_cast<std::size_t>(i)]->setTag(i + 1);
        items.push_back(icons_[static_cast<std::size_t>(i)]);
    }
    decision_ = RefPtr<MenuItem>(
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_Decision.png"),
                                       LocalizedString::getLocaleImagePath("Button_Decision.png"), this,
                                       &VsHNSetScene::btnDecisionCallback));
    cancel_ = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(
        LocalizedString::getLocaleImagePath("Button_Cancel.png"),
        LocalizedString::getLocaleImagePath("Button_Cancel.png"), this, &VsHNSetScene::btnCancellCallback));
    items.push_back(decision_);
    items.push_back(cancel_);
    menu_ = Menu::createWithArray(items);
    // With the menu at the origin of content_, button positions are content_ positions too, so
    // ChangePlaceMarker() can use them for the marker although it has a different parent.
    menu_->setPosition(Vec2(0, 0));
    content_->addChild(menu_, 4);
    marker_ = Sprite::create("item_select.png");
    // Anchored at its top left corner, to match the corner that ChangePlaceMarker() works out.
    marker_->setAnchorPoint(Vec2(0, 1));
    content_->addChild(marker_, 5);
    initPosition();
    return true;
}

// Serves both orientations and may run again on the same nodes; offsets are taken from the window
// centre, so nothing accumulates between calls.
void VsHNSetScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    const bool versus = UserModel::getInstance()->getIsVsMode();
    const char* back = versus ? (landscape ? "Background_Battle-LS.png" : "Background_Battle.png")
                              : (landscape ? "Background_Base-LS.png" : "Background_Base.png");
    // If the picture can't be loaded, the background keeps the one it had.
    if (RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(back)) {
        background_->setTexture(texture);
        // The rectangle is set along with the texture, as the sprite began empty and the two
        // orientations use different pictures.
        background_->setTextureRect(Rect(Vec2(0, 0), texture->getContentSize()));
    }
    background_->setPosition(centre);
    plate_->setPosition(centre);
    plate_->setScale(landscape ? 0.95f : 0.64f);
    if (!landscape) {
        // setScale() sets both axes, so this must follow it: in portrait the plate ends up 0.64
        // wide and 1.0 high.
        plate_->setScaleY(1.0f);
    }
    const float y = landscape ? 0 : 0;
    title_->setPosition(centre + Vec2(0, landscape ? 250 : 330));
    nameHeadline_->setPosition(centre + Vec2(0, (landscape ? 160 : 220) + y));
    nameHeadline_->setScale(0.7f);
    nameBox_->setPosition(centre + Vec2(0, landscape ? 95 : 140));
    iconHeadline_->setPosition(centre + Vec2(0, landscape ? 20 : 50));
    iconHeadline_->setScale(0.7f);
    for (int i = 0; i < kIcons; ++i) {
        // Four icons spaced 130 apart and centred on the window: x offsets -195, -65, 65 and 195.
        icons_[static_cast<std::size_t>(i)]->setPosition(centre +
                                                         Vec2(-195 + 130 * i, landscape ? -70 : -50));
    }
    decision_->setPosition(centre + Vec2(130, landscape ? -200 : -200));
    cancel_->setPosition(centre + Vec2(-130, landscape ? -200 : -200));
    decision_->setScale(0.8f);
    cancel_->setScale(0.8f);
    // The marker takes its place from the chosen button, so it can only be set after the buttons
    // have moved.
    ChangePlaceMarker();
}

MenuItem* VsHNSetScene::getIconButton(int icon) const {
    // Icon numbers start at 1 and the array at 0; 0 or 5 gives nullptr, which ChangePlaceMarker()
    // takes as no choice and hides the marker.
    return icon >= 1 && icon <= kIcons ? icons_[static_cast<std::size_t>(icon - 1)].get() : nullptr;
}

void VsHNSetScene::btnIconCallback(Ref* item) {
    if (auto* node = dynamic_cast<Node*>(item)) {
        icon_ = node->getTag();
        ChangePlaceMarker();
    }
}

void VsHNSetScene::ChangePlaceMarker() {
    MenuItem* chosen = getIconButton(icon_);
    marker_->setVisible(chosen != nullptr);
    if (chosen) {
        const Size size = chosen->getContentSize();
        // The button's top left corner, given a centre anchor: a 100 by 80 button at (200, 300)
        // puts the marker at (150, 340).
        marker_->setPosition(chosen->getPosition() + Vec2(-size.width / 2, size.height / 2));
    }
}

void VsHNSetScene::btnDecisionCallback(Ref*) {
    // The exit lasts half a second, and no request may start during it.
    if (leaving_) {
        return;
    }
    const std::string name = nameBox_->getText();
    // The checks made here need no request: an empty name or one with emoji ends in a message that
    // leads back to editing, with nothing sent.
    if (name.empty()) {
        showMessage("MESSAGE_PROF_NONAME", false);
        return;
    }
    if (StringUtil::hasEmoji(name)) {
        showMessage("MESSAGE_VSNAMESET_EMOJI_NOT_ALLOW", false);
        return;
    }
    nameBox_->endEditing();
    // Input stays locked until the answer, because successUpdateProfile() reads the name box and
    // icon_ again instead of remembering what was sent; a change in between would store a profile
    // the server never got.
    LayerUtill::setEnableChildLayers(this, false);
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(name, "nickname");
    parameters->setString(std::to_string(icon_), "icon");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &VsHNSetScene::successUpdateProfile, &VsHNSetScene::failUpdateProfile);
    request->asyncConnection(kUpdatePath, parameters.get());
}

void VsHNSetScene::successUpdateProfile(TransferDataModel* model) {
    // An answer that arrives is not yet a success: the header must be 0 as well. The null test
    // comes first so that a missing model is not read.
    if (!model || model->getHeader() != 0) {
        // Refused: nothing was stored; the player may try again.
        failUpdateProfile();
        return;
    }
    LoadingLayer::hideLoading(this, false);
    VsModel* vs = VsModel::getInstance();
    const std::string name = nameBox_->getText();
    // The nickname and icon are what init() reads back the next time; the self name and picture
    // are the fields that VsModel::setMatchDescription() also fills from a match.
    vs->setSelfName(name);
    vs->setNickName(name);
    vs->setIcon(std::to_string(icon_));
    vs->setSelfPicSquare(anonymousIconUrl(icon_));
    showMessage("MESSAGE_PROF_FIN", true);
}

// Serves both a failed connection and a refusal passed on by successUpdateProfile(), so the player
// sees the same message for either. VsModel is left as it was.
void VsHNSetScene::failUpdateProfile() {
    LoadingLayer::hideLoading(this, true);
    showMessage("MESSAGE_FAIL_CONECTION", false);
}

// Blocks the screen behind a one-button message; thenLeave decides whether closing it ends the
// screen or gives it back. The dialog is added after the layers are disabled, so that its own
// button still works.
void VsHNSetScene::showMessage(const std::string& key, bool thenLeave) {
    nameBox_->endEditing();
    nameBox_->setVisible(false);
    LayerUtill::setEnableChildLayers(this, false);
    auto dialog = SingleButtonDialogScene::create(LocalizedString::getLocalizedString(key));
    if (!dialog) {
        return;
    }
    // thenLeave is captured by value because this runs long after showMessage() has returned.
    dialog->setCloseButtonTappedHandller(this, [this, thenLeave](Ref*) {
        removeChildByTag(kDialogTag);
        if (thenLeave) {
            leave();
            return;
        }
        nameBox_->setVisible(true);
        LayerUtill::setEnableChildLayers(this, true);
    });
    // Taking away an earlier message first keeps at most one under this tag, which
    // keyBackClicked() relies on to tell whether one is open.
    removeChildByTag(kDialogTag);
    addChild(dialog, kDialogZ, kDialogTag);
}

void VsHNSetScene::btnCancellCallback(Ref*) {
    leave();
}

void VsHNSetScene::keyBackClicked() {
    // The back key does not go through the menu, so disabled layers don't stop it. Without this
    // test it could leave the screen while a request is running or skip past a message.
    if (getChildByTag(kDialogTag) || LoadingLayer::isShowing()) {
        return;
    }
    leave();
}

void VsHNSetScene::leave() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    nameBox_->setVisible(false);
    LayerUtill::setEnableChildLayers(this, false);
    releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    // The slide takes 0.4 seconds and the scene change waits 0.5, so the content is out of sight
    // before the scene goes.
    content_->runAction(EaseIn::create(MoveTo::create(0.4f, Vec2(-window.width, 0)), 2));
    scheduleOnce([this](float) { movePopScene(); }, 0.5f, "VsHNSetScene::leave");
}

void VsHNSetScene::movePopScene() {
    Director* director = Director::getInstance();
    // Popping needs a scene underneath. If this is the only one, the routes are tried in order,
    // "main" only when "settings" reports false, and the base class's back handling is the last
    // resort.
    if (director->getSceneCount() > 1) {
        director->popScene();
    } else if (!Routes::goTo("settings") && !Routes::goTo("main")) {
        AndroidLayer::keyBackClicked();
    }
}
