/*
 * Builds the pause menu and keeps it fitted to the window. create hands the three handlers to
 * initWithHandlers, which makes the pictures and buttons without placing them, subscribes to the
 * turn notice and then calls orientationChanged for the first placing. The placing itself is done
 * in layout, which needs the panel, title, items and menus to exist already. setModalRetryMenu
 * works on the finished layer and leaves the other two buttons alone.
 */
#include "play/PauseDialogLayer.h"

#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "play/PlayPictures.h"

using namespace engine;

namespace {

constexpr const char* kOrientationChanged = "NOTICE_ORIENTATION_CHANGED";
constexpr float kPortraitButtonGap = 180;
constexpr float kLandscapeButtonGap = 130;
const Color3B kGreyedOut{125, 125, 125};

// The pause pictures carry text: the localized file of each.
std::string localized(const std::string& file) {
    return LocalizedString::getLocaleImagePath(file);
}

} // namespace

// Gives null when the base layer cannot be set up; the RefPtr then drops the half-built layer.
RefPtr<PauseDialogLayer> PauseDialogLayer::create(SenderHandler continueHandler, SenderHandler replayHandler,
                                                  SenderHandler quitHandler) {
    RefPtr<PauseDialogLayer> layer(new PauseDialogLayer());
    return layer->initWithHandlers(std::move(continueHandler), std::move(replayHandler),
                                   std::move(quitHandler))
               ? layer
               : nullptr;
}

PauseDialogLayer::~PauseDialogLayer() {
    // The observer added in initWithHandlers captures this as a plain pointer, so it has to go
    // before the layer does. When peekInstance gives null there is nothing to remove it from.
    if (NotificationCenter* center = NotificationCenter::peekInstance()) {
        center->removeAllObservers(this);
    }
}

bool PauseDialogLayer::initWithHandlers(SenderHandler continueHandler, SenderHandler replayHandler,
                                        SenderHandler quitHandler) {
    Size window = Director::getInstance()->getWinSize();
    if (!LayerColor::initWithColor({0, 0, 0, 128}, window.width, window.height)) {
        return false;
    }
    panel_ = Sprite::create();
    addChild(panel_, 0);
    title_ = play_pictures::sprite("Title_Pose.png", localized("Title_Pose.png"));
    addChild(title_, 1);

    // One menu per button, so that replay alone can be switched off.
    struct Button {
        const char* normal;
        const char* pressed;
        int tag;
        SenderHandler* handler;
        RefPtr<MenuItem>* item;
        RefPtr<Menu>* menu;
    };
    // Each row points at a handler parameter and at the members to fill, so the loop below sets
    // continueItem_, continueMenu_ and the rest through these pointers.
    const Button buttons[] = {
        {"Button_Continue.png", "Button_Continueon.png", kContinueTag, &continueHandler, &continueItem_,
         &continueMenu_},
        {"Button_Replay.png", "Button_Replayon.png", kReplayTag, &replayHandler, &replayItem_, &replayMenu_},
        {"Button_Quit.png", "Button_Quiton.png", kQuitTag, &quitHandler, &quitItem_, &quitMenu_},
    };
    for (const Button& button : buttons) {
        RefPtr<MenuItem> item = MenuItemImageWithTapSE::create(localized(button.normal),
                                                               localized(button.pressed), *button.handler)
                                    .get();
        item->setTag(button.tag);
        *button.item = item;
        *button.menu = Menu::createWithItem(item);
        addChild(button.menu->get(), 2);
    }
    NotificationCenter::getInstance()->addObserver(
        this, [this](Ref*) { orientationChanged(); }, kOrientationChanged);
    orientationChanged();
    return true;
}

void PauseDialogLayer::orientationChanged() {
    Size window = Director::getInstance()->getWinSize();
    // A square window counts as portrait.
    layout(window.width > window.height);
}

void PauseDialogLayer::layout(bool landscape) {
    Size window = Director::getInstance()->getWinSize();
    setContentSize(window);
    Vec2 centre{window.width / 2, window.height / 2};
    // The picture is swapped before the title is placed: in portrait the title's height is worked
    // out from the panel's content size, which follows the picture.
    if (landscape) {
        panel_->setTexture("Background_Woodconf-LS.png");
    } else {
        play_pictures::show(*panel_, "Background_Pause.png", localized("Background_Pause.png"));
    }
    panel_->setPosition(centre);
    float gap = landscape ? kLandscapeButtonGap : kPortraitButtonGap;
    // The title rides the portrait panel's top edge, clear of the buttons; the landscape panel
    // fills the window and the title stands above the buttons.
    float panelTop = centre.y + panel_->getContentSize().height / 2;
    // Landscape puts the title 130 + 110 = 240 points above the centre. In portrait a panel 600
    // high gives 300 - 10 = 290 above it.
    float titleY = landscape ? centre.y + gap + 110 : panelTop - 10;
    title_->setPosition(centre.x, titleY);
    // The menus' origin is the window's centre.
    continueItem_->setPosition(0, gap);
    replayItem_->setPosition(0, 0);
    quitItem_->setPosition(0, -gap);
    for (Menu* menu : {continueMenu_.get(), replayMenu_.get(), quitMenu_.get()}) {
        menu->setContentSize(window);
        menu->setPosition(centre);
    }
}

void PauseDialogLayer::setModalRetryMenu() {
    // Replay is blocked through its menu, not its item; continue and quit stay usable because each
    // has a menu of its own.
    replayMenu_->setEnabled(false);
    replayItem_->setColor(kGreyedOut);
    replayItem_->setCascadeColorEnabled(true);
}
