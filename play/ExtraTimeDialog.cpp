/*
 * Builds the offer to buy extra time on top of the base dialog and keeps it inside the window.
 * initOffer fills the base's panel with titles, picture, price, message and buttons, all placed in
 * the panel's own coordinates; layout then scales and positions the panel as a whole. layout runs
 * once during setup and again on each orientation notice, and it needs the title and the buttons
 * in place because it measures them.
 */
#include "play/ExtraTimeDialog.h"

#include "app/kit/LocalizedString.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {

constexpr const char* kOrientationChanged = "NOTICE_ORIENTATION_CHANGED";
constexpr float kMessageFontSize = 32;
// The room kept free above the title ribbon and below the buttons.
constexpr float kWindowMargin = 12;
constexpr float kSwellSeconds = 0.666f;

std::string localized(const std::string& file) {
    return LocalizedString::getLocaleImagePath(file);
}

// The pattern may take one int at most. Longer results are cut to 511 characters plus the
// terminator.
std::string format(const std::string& pattern, int value) {
    char text[512];
    std::snprintf(text, sizeof text, pattern.c_str(), value);
    return text;
}

} // namespace

RefPtr<ExtraTimeDialog> ExtraTimeDialog::create(Ref* target, SenderHandler handler, int seconds, int cost,
                                                int pearls) {
    RefPtr<ExtraTimeDialog> dialog(new ExtraTimeDialog());
    return dialog->initOffer(target, std::move(handler), seconds, cost, pearls) ? dialog : nullptr;
}

ExtraTimeDialog::~ExtraTimeDialog() = default;

bool ExtraTimeDialog::initOffer(Ref* target, SenderHandler handler, int seconds, int cost, int pearls) {
    if (!initDialog(target, handler, {})) {
        return false;
    }
    Size window = Director::getInstance()->getWinSize();
    dim_ = LayerColor::create({32, 32, 32, 192});
    dim_->setContentSize(window);
    addChild(dim_, -1);

    panel_->setTexture("Background_RareItem.png");
    // Read after the new texture is set, since all positions below derive from this size.
    Size panel = panel_->getContentSize();
    title_ = Sprite::create(localized("Title_RareItem.png"));
    // The ribbon stands on the panel's upper edge and overlaps it by 10 units.
    title_->setPosition(panel.width / 2, panel.height + title_->getContentSize().height / 2 - 10);
    panel_->addChild(title_, 10);
    subtitle_ = Sprite::create(localized("RareItem_Title_ExtraTime.png"));
    subtitle_->setPosition(panel.width / 2, panel.height - subtitle_->getContentSize().height / 2 - 15);
    panel_->addChild(subtitle_, 10);
    setMainImage(Sprite::create(localized("RareItem_ExtraTime.png")).get(),
                 Vec2(panel.width * 0.4f, panel.height * 0.6f));
    cost_ = Label::createWithBMFont("Fnt_WhiteNum.fnt", format("×%d", cost));
    cost_->setPosition(panel.width * 0.82f, panel.height * 0.6f);
    panel_->addChild(cost_, 11);

    std::string message = format(LocalizedString::getLocalizedString("MESSAGE_EXTEND_TIME"), seconds) + "\n" +
                          LocalizedString::getLocalizedString("MESSAGE_HAVE_PEARL") + format("%d", pearls);
    setMessage(message, kMessageFontSize);
    message_->setPosition(panel.width / 2, panel.height * 0.36f);
    // The stroke is a separate node, so it has to follow when the message is moved.
    if (messageStroke_) {
        messageStroke_->setPosition(message_->getPosition());
    }

    setYesButtonTexture(localized("Button_RareItemUse.png"), localized("Button_RareItemUse.png"));
    setNoButtonTexture(localized("Button_RareItem_Close.png"), localized("Button_RareItem_Close.png"));
    yesItem_->setTag(kUseTag);
    noItem_->setTag(kCloseTag);
    // The buttons hang from the lower edge with 10 units inside the panel. At a height of 100 the
    // centre is at -40 and the button spans -90 to 10.
    float buttonY = -yesItem_->getContentSize().height / 2 + 10;
    yesItem_->setPosition(panel.width * 0.25f, buttonY);
    noItem_->setPosition(panel.width * 0.75f, buttonY);
    setVisibleButton(2, false);

    // After the base's re-centring, which knows nothing of the landscape placement.
    NotificationCenter::getInstance()->addObserver(
        this, [this](Ref*) { layout(); }, kOrientationChanged);
    // Must run before the animation: it sets the final scale, which is read next as the goal of
    // the swell from 0.
    layout();
    // The panel swells in to its place.
    float scale = panel_->getScale();
    panel_->setScale(0);
    panel_->runAction(EaseElasticOut::create(ScaleTo::create(kSwellSeconds, scale)));
    return true;
}

void ExtraTimeDialog::layout() {
    Size window = Director::getInstance()->getWinSize();
    setContentSize(window);
    dim_->setContentSize(window);
    // A turn during the opening swell ends it; otherwise the running action would go on
    // overwriting the scale set below.
    panel_->stopAllActions();
    // The panel stands in the middle. When the whole offer, from the title ribbon above the panel
    // to the buttons hanging below it, is taller than the window (a turned phone has 640), it is
    // scaled to fit and centred instead.
    const Size panel = panel_->getContentSize();
    const float top = title_->getPositionY() + title_->getContentSize().height / 2;
    // Measured from the panel's lower edge, so it is negative when the buttons hang below; the 0
    // covers buttons that lie wholly inside.
    const float bottom = std::min(0.0f, yesItem_->getPositionY() - yesItem_->getContentSize().height / 2);
    const float extent = std::max(1.0f, top - bottom);
    const float room = window.height - 2 * kWindowMargin;
    const float centredBottom = window.height / 2 - panel.height / 2;
    if (centredBottom + bottom >= kWindowMargin && centredBottom + top <= window.height - kWindowMargin) {
        panel_->setScale(1.0f);
        panel_->setPosition(window.width / 2, window.height / 2);
        return;
    }
    // The scale stays 1 when the offer fits but is off centre, and then only the position changes.
    // Example: panel 500, top 560, bottom -90, window 640. Centred, the buttons would reach -20,
    // so the scale is 616 / 650, about 0.948. The middle lies 15 below the panel's centre, which
    // moves the panel up to about 334, and the offer spans 12 to 628.
    const float scale = std::min(1.0f, room / extent);
    const float middle = (top + bottom) / 2 - panel.height / 2;
    panel_->setScale(scale);
    panel_->setPosition(window.width / 2, window.height / 2 - middle * scale);
}
