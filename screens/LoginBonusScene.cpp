/*
 * Credits the login present to the user model while the screen is being built, shows it, and picks
 * the next screen once the player confirms. scene() wraps create(), whose initWithBonus() takes
 * the bonus out of the model, applies it and then builds the nodes that layout() places for either
 * orientation. The OK button and the back key both end in btnOkCallback(), which starts the
 * slide-out and schedules goOn(). goOn() reads the rankings kept in the user model, so these must
 * be filled before the screen is left.
 */
#include "screens/LoginBonusScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "screens/MainScene.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"

#include <algorithm>

using namespace engine;

namespace {

// Longer than the 0.4 s slide-out in releaseAnimation(), so the nodes are gone before goOn()
// changes the scene.
constexpr float kLeaveSeconds = 0.5f;

// The fallback covers a null dictionary and a missing key alike. A value that is there is
// converted whatever its type, so a mistyped field does not bring the fallback.
int intOf(const Dictionary* bonus, const char* key, int fallback) {
    const Ref* value = bonus ? bonus->objectForKey(key) : nullptr;
    return value ? JsonExt::intValue(value) : fallback;
}

bool nonEmpty(const Array* array) {
    return array && !array->empty();
}

} // namespace

RefPtr<Scene> LoginBonusScene::scene(const Dictionary* bonus) {
    RefPtr<LoginBonusScene> screen = create(bonus);
    // Null goes back to the caller, and the view is reported only for a screen that was really
    // built.
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("LoginBonus");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<LoginBonusScene> LoginBonusScene::create(const Dictionary* bonus) {
    RefPtr<LoginBonusScene> screen = makeRef<LoginBonusScene>();
    return screen->initWithBonus(bonus) ? screen : nullptr;
}

// A type that is neither pearl nor milk changes nothing.
void LoginBonusScene::applyPresent(int presentType, int quantity) {
    if (quantity <= 0) {
        return;
    }
    UserModel* user = UserModel::getInstance();
    if (presentType == kPresentPearl) {
        // Summed as long long so a large quantity cannot overflow int before the cap: 99990 pearls
        // plus 20 stop at 99999.
        const long long pearls =
            std::min<long long>(kPearlCap, static_cast<long long>(user->getPeal()) + quantity);
        // The larger value wins, so a balance already above the cap is never cut: with 120000
        // pearls the capped sum is 99999 and 120000 stays.
        user->setPeal(static_cast<int>(std::max<long long>(user->getPeal(), pearls)));
    } else if (presentType == kPresentMilk) {
        // The room left in the milk is filled first and the rest goes to the reserve. With room
        // for 2 and a quantity of 5, milk gains 2 and the reserve 3. Milk already over the maximum
        // gives negative room, which the clamp turns into 0. The early return above keeps the
        // upper bound positive, as std::clamp needs.
        const int intoMilk = std::clamp(UserModel::kMaxMilk - user->getMilk(), 0, quantity);
        user->setMilk(user->getMilk() + intoMilk);
        const long long reserve = std::min<long long>(
            kReserveCap, static_cast<long long>(user->getReserveMilk()) + (quantity - intoMilk));
        user->setReserveMilk(static_cast<int>(std::max<long long>(user->getReserveMilk(), reserve)));
    }
}

// One pass over the format; each placeholder takes the next value as text, whatever its letter.
// "%s: %d%%" with "a" and "5" gives "a: 5%", and with "a" alone "a: %".
std::string LoginBonusScene::fillInOrder(const std::string& format, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no letter after it and is copied like any other
        // character.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const char kind = format[i + 1];
        if (kind == '%') {
            out += '%';
            ++i;
        } else if (kind == 'd' || kind == 's' || kind == '@') {
            if (next < values.size()) {
                out += values[next];
            }
            ++next;
            ++i;
        } else {
            // Only the percent sign is written here; the letter follows in the next round. So
            // "%5d" comes out unchanged and uses up no value.
            out += '%';
        }
    }
    return out;
}

std::string LoginBonusScene::nextPresentText(const Dictionary* bonus) {
    // The default of -1 makes a null bonus or a missing count read as "no next present".
    const int nextDay = intOf(bonus, "next_login_cnt", -1);
    if (nextDay < 0) {
        return {};
    }
    const int nextType = intOf(bonus, "next_present_type", kPresentPearl);
    const int nextQuantity = intOf(bonus, "next_present_qty", 0);
    const std::string word =
        LocalizedString::getLocalizedString(nextType == kPresentMilk ? "WORD_MILK" : "WORD_PEARL");
    const std::string code = LocalizedString::getLocaleCode();
    const std::string& format = LocalizedString::getLocalizedString("MESSAGE_LOGIN_BONUS");
    // The placeholders are filled by position, so the order of the values must match the order of
    // words in each language's text. For 2 milk on day 3 these languages get 3, the word, 2; the
    // others get 2, the word, 3. The rfind at 0 is a prefix test that takes every code starting
    // with "zh".
    if (code == "ja" || code == "ko" || code.rfind("zh", 0) == 0) {
        return fillInOrder(format, {std::to_string(nextDay), word, std::to_string(nextQuantity)});
    }
    return fillInOrder(format, {std::to_string(nextQuantity), word, std::to_string(nextDay)});
}

bool LoginBonusScene::initWithBonus(const Dictionary* bonus) {
    if (!AndroidLayer::init()) {
        return false;
    }
    // Holds a reference of its own, since the caller may pass the very dictionary the model owns
    // and the next statement replaces that one. The cast is there only because RefPtr takes a
    // non-const pointer.
    RefPtr<Dictionary> kept =
        bonus ? RefPtr<Dictionary>(const_cast<Dictionary*>(bonus)) : Dictionary::create();
    // Emptied before the present is applied, so that no later reader of the model's bonus finds
    // the same present and credits it again.
    UserModel::getInstance()->setBonus(Dictionary::create().get());
    const int presentType = intOf(kept.get(), "present_type", kPresentPearl);
    const int quantity = std::max(0, intOf(kept.get(), "present_qty", 0));
    applyPresent(presentType, quantity);

    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 10);
    loginLabel_ = ScreenParts::localeSprite("Label_Login.png");
    addChild(loginLabel_, 20);
    dayLabel_ = ScreenParts::localeSprite("Label_Day.png");
    dayLabel_->setScale(0.6f);
    addChild(dayLabel_, 20);
    day_ = Label::createWithBMFont("Fnt_NumDeco.fnt",
                                   std::to_string(std::max(0, intOf(kept.get(), "login_cnt", 1))));
    addChild(day_, 21);
    ribbon_ = Sprite::create("Ribbon.png");
    addChild(ribbon_, 20);
    presentLabel_ = ScreenParts::localeSprite("Label_Present.png");
    presentLabel_->setScale(0.8f);
    addChild(presentLabel_, 21);
    icon_ = Sprite::create(presentType == kPresentMilk ? "Icon_Milk.png" : "Icon_Pearl.png");
    addChild(icon_, 20);
    quantity_ = Label::createWithTTF("x" + std::to_string(quantity), "ArialRoundedMTBold", 40);
    quantity_->setTextColor(Color4B{110, 60, 20, 255});
    // Anchored at its left edge, so a longer number grows away from the icon.
    quantity_->setAnchorPoint({0, 0.5f});
    addChild(quantity_, 20);
    const std::string nextText = nextPresentText(kept.get());
    // Without a text next_ stays null, which is why layout() and both animations test it.
    if (!nextText.empty()) {
        next_ =
            Label::createWithTTF(nextText, "ArialRoundedMTBold", 32, Size(540, 0), TextHAlignment::Center);
        next_->setTextColor(Color4B{90, 50, 20, 255});
        addChild(next_, 20);
    }
    okButton_ =
        ScreenParts::button("Button_OkL.png", "", makeSelector(this, &LoginBonusScene::btnOkCallback), true);
    menu_ = ScreenParts::menuOf(okButton_);
    addChild(menu_, 30);
    // Comes after the nodes are built: layout() uses all of them except next_ without a null
    // check.
    initPosition();
    return true;
}

// Sets absolute positions, scale, texture and text width each time, so it can run again at every
// change of orientation.
void LoginBonusScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    // Landscape: the present's board on the left, the next present and the button on the right.
    const float boardX = landscape ? centre.x - 170 : centre.x;
    const float boardY = landscape ? centre.y - 10 : centre.y + 60;
    board_->setScale(landscape ? 0.9f : 1.0f);
    board_->setPosition(boardX, boardY);
    // Offsets from the board's middle shrink with it: the ribbon sits 60 above in portrait and 54
    // in landscape.
    const float s = board_->getScale();
    loginLabel_->setPosition(boardX, boardY + 250 * s + (landscape ? 0 : 40));
    // "Day 1" in English; the other languages count first ("1日目").
    const bool countFirst = LocalizedString::getLocaleCode() != "en";
    // The content size does not include the node's scale, so the plate's 0.6 is multiplied in.
    const float plateHalf = dayLabel_->getContentSize().width * dayLabel_->getScale() / 2;
    const float numberHalf = day_->getContentSize().width / 2;
    const float gap = 16;
    // Centres plate, gap and number on the board as one group. With a plate 100 wide and a number
    // 40 wide the half width is 78; plate first, their middles lie at -28 and +58, which leaves
    // the gap of 16 between them.
    const float pairHalf = (2 * plateHalf + gap + 2 * numberHalf) / 2;
    const float plateX = countFirst ? boardX + pairHalf - plateHalf : boardX - pairHalf + plateHalf;
    const float numberX = countFirst ? boardX - pairHalf + numberHalf : boardX + pairHalf - numberHalf;
    dayLabel_->setPosition(plateX, boardY + 160 * s);
    day_->setPosition(numberX, boardY + 164 * s);
    ribbon_->setPosition(boardX, boardY + 60 * s);
    presentLabel_->setPosition(boardX, boardY + 62 * s);
    icon_->setPosition(boardX - 50, boardY - 60 * s);
    quantity_->setPosition(boardX + 10, boardY - 60 * s);
    if (landscape) {
        // The column right of the board (its rim ends about 80 right of the middle) is 380 wide:
        // a line of the next present's text ("ミルク×2がもらえるよ！") stays whole in it.
        if (next_) {
            next_->setDimensions(380, 0);
            next_->setPosition(centre.x + 282, centre.y + 60);
        }
        okButton_->setPosition(centre.x + 282, centre.y - 130);
    } else {
        if (next_) {
            next_->setDimensions(540, 0);
            next_->setPosition(centre.x, boardY - 160);
        }
        okButton_->setPosition(centre.x, centre.y - 330);
    }
}

void LoginBonusScene::initAnimation() {
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The background is left out and stays still; the button moves with its menu.
    for (Node* node : std::initializer_list<Node*>{board_.get(), loginLabel_.get(), dayLabel_.get(),
                                                   day_.get(), ribbon_.get(), presentLabel_.get(),
                                                   icon_.get(), quantity_.get(), next_.get(), menu_.get()}) {
        if (node) {
            animation->setSlideInAnimation(node, 0.5f, window.width, 0);
        }
    }
}

void LoginBonusScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    for (Node* node : std::initializer_list<Node*>{board_.get(), loginLabel_.get(), dayLabel_.get(),
                                                   day_.get(), ribbon_.get(), presentLabel_.get(),
                                                   icon_.get(), quantity_.get(), next_.get(), menu_.get()}) {
        if (node) {
            animation->setSlideOutAnimation(node, 0.4f, -window.width, 0);
        }
    }
}

void LoginBonusScene::btnOkCallback(Ref*) {
    // The back key does not pass through the menu, so disabling the menu alone would not stop a
    // second call from scheduling goOn() again.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    menu_->setEnabled(false);
    releaseAnimation();
    // The callback captures nothing and goOn() is static, so leaving does not depend on this
    // screen's members.
    scheduleOnce([](float) { goOn(); }, kLeaveSeconds, "LoginBonusScene::leave");
}

void LoginBonusScene::keyBackClicked() {
    btnOkCallback(nullptr);
}

// The first screen that has data and whose route opens wins; a route that returns false falls
// through to the next. The order matches LoginFlow::goToScreenAfterNickname() after its bonus
// step.
void LoginBonusScene::goOn() {
    UserModel* user = UserModel::getInstance();
    if (nonEmpty(user->getLastWeekRanking()) && Routes::goTo("laterWeekRanking")) {
        return;
    }
    if ((nonEmpty(user->getLaterEventFriendRanking()) || nonEmpty(user->getLaterEventWorldRanking())) &&
        Routes::goTo("laterEventRanking")) {
        return;
    }
    if (!Routes::goTo("main")) {
        if (auto main = MainScene::scene()) {
            Director::getInstance()->replaceScene(main);
        }
    }
}
