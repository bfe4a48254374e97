/*
 * Asks the player to rate the game and works out when to ask again. isDue() compares the dates
 * stored in UserDefault with the intervals in the user model, and answered() writes those dates
 * when the player picks an answer. "Later" and close are answered at once. "Review" first sends a
 * request to the server, and only its success opens the store and stores the date, while a failure
 * gives the buttons back. sending_ blocks further answers from the tap on review until one of
 * these ends is reached.
 */
#include "screens/ReviewDialog.h"

#include "app/kit/BrowserLauncher.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "engine/base/Clock.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "host/Settings.h"
#include "model/UserDefaultKeys.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/InvitationInputScene.h"

using namespace engine;

namespace {

constexpr float kMessageRise = 85;
// Both drops are measured downwards from the middle of the panel.
constexpr float kReviewDrop = 50;
constexpr float kLaterDrop = 145;
constexpr float kButtonScale = 0.8f;
constexpr float kStoreDelaySeconds = 0.5f;

} // namespace

RefPtr<ReviewDialog> ReviewDialog::create(const std::string& text, Ref* target, SenderHandler handler) {
    RefPtr<ReviewDialog> dialog(new ReviewDialog());
    return dialog->initReview(text, target, std::move(handler)) ? dialog : nullptr;
}

RefPtr<ReviewDialog> ReviewDialog::createForPlayer() {
    std::string text = UserModel::getInstance()->getReviewStr();
    if (text.empty()) {
        text = LocalizedString::getLocalizedString("MESSAGE_REVIEW");
    }
    RefPtr<ReviewDialog> dialog = create(text);
    if (dialog) {
        dialog->setFontSize(32, 3);
    }
    return dialog;
}

bool ReviewDialog::initReview(const std::string& text, Ref* target, SenderHandler handler) {
    // Kept apart from the base dialog, which gets no target and no handler of its own: answered()
    // calls this handler after the date is stored.
    answerTarget_ = target;
    answerHandler_ = std::move(handler);
    if (!initDialog(text, false, nullptr, nullptr)) {
        return false;
    }
    // The close button puts the request off too; whoever adds the dialog may add its own handler.
    closeButton_->setCallback([this](Ref* sender) { btnCloseCallback(sender); });
    const Size panel = panel_->getContentSize();
    closeButton_->setPosition(panel.width / 2 + 250, panel.height / 2 + 190);
    // The text stands high, clear of the two buttons under it, also after setFontSize.
    const Vec2 lift(0, kMessageRise - messageRise_);
    // Must follow the computing of lift: the parts already stand at the old rise and move only by
    // the difference, which would be zero if the new value were stored first.
    messageRise_ = kMessageRise;
    for (int tag : {kMessageTag, kMessageStrokeTag}) {
        if (Node* part = panel_->getChildByTag(tag)) {
            part->setPosition(part->getPosition() + lift);
        }
    }
    return true;
}

// Both parameters are ignored, because the two buttons are tied to this class's own callbacks.
void ReviewDialog::setButton(Ref*, SenderHandler) {
    const Size panel = panel_->getContentSize();
    auto make = [this](const std::string& file, void (ReviewDialog::*handler)(Ref*)) {
        const std::string path = LocalizedString::getLocaleImagePath(file);
        auto item = MenuItemImageWithTapSE::create(path, path, "", makeSelector(this, handler));
        item->setScale(kButtonScale);
        // The same picture serves both states, so the pressed one is darkened to show the touch.
        if (auto* pressed = dynamic_cast<Sprite*>(item->getSelectedImage())) {
            pressed->setColor(Color3B{190, 190, 190});
        }
        return RefPtr<MenuItem>(item.get());
    };
    mainButton_ = make("ButtonReviewWrite.png", &ReviewDialog::btnReviewCallback);
    mainMenu_ = addMenu(mainButton_, Vec2(panel.width / 2, panel.height / 2 - kReviewDrop));
    laterButton_ = make("ButtonLater.png", &ReviewDialog::btnLaterCallback);
    laterMenu_ = addMenu(laterButton_, Vec2(panel.width / 2, panel.height / 2 - kLaterDrop));
}

// --- The rule -----------------------------------------------------------------------------------------

int ReviewDialog::daysSince(const std::string& date, std::time_t now) {
    // Year, month, day, then hours, minutes and seconds if present: the runs of digits in order.
    const std::string text = date.empty() ? std::string(kLongAgo) : date;
    // Fields that the text does not give stay 0, so a bare date means midnight.
    // "2024-03-05-00-00-00" and "2024-03-05 00:00:00" read the same, since the characters between
    // the digits are skipped.
    int fields[6] = {};
    int read = 0;
    for (std::size_t at = 0; at < text.size() && read < 6;) {
        if (text[at] < '0' || text[at] > '9') {
            ++at;
            continue;
        }
        std::size_t end = at;
        // Nine digits at most, so that the number fits an int; a longer run carries on in the next
        // field.
        while (end < text.size() && end - at < 9 && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        fields[read++] = textToInt(std::string_view(text).substr(at, end - at));
        at = end;
    }
    const int year = fields[0], month = fields[1], day = fields[2];
    // A text that is no date counts as long ago and so does not hold the request back. The call
    // cannot repeat itself further, because kLongAgo passes this test.
    if (read < 3 || year < 1970 || month < 1 || month > 12 || day < 1 || day > 31) {
        return daysSince(kLongAgo, now);
    }
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = fields[3];
    moment.tm_min = fields[4];
    moment.tm_sec = fields[5];
    // A negative value leaves it to mktime to find out whether summer time applies on that date.
    moment.tm_isdst = -1;
    const std::time_t then = std::mktime(&moment);
    // A date in the future, as after the clock was set back, counts as 0 days, just like one that
    // mktime cannot convert.
    if (then == static_cast<std::time_t>(-1) || now <= then) {
        return 0;
    }
    const double seconds = std::difftime(now, then);
    // Part days are dropped: 200000 seconds are 2.3 days and give 2.
    return seconds < 86400 ? 0 : static_cast<int>(seconds / 86400);
}

bool ReviewDialog::isDue(std::time_t now) {
    Dictionary* intervals = UserModel::getInstance()->getReviewIntervals();
    if (!intervals) {
        return false;
    }
    // The order must match keys below, since each interval is compared with the date at the same
    // index.
    const Ref* values[3] = {intervals->objectForKey("after"), intervals->objectForKey("writed"),
                            intervals->objectForKey("cancel")};
    const char* keys[3] = {UserDefaultKey::kReviewDialogLaterDate, UserDefaultKey::kReviewDialogReviewDate,
                           UserDefaultKey::kReviewDialogCloseDate};
    UserDefault* store = UserDefault::getInstance();
    for (int i = 0; i < 3; ++i) {
        if (!values[i]) {
            return false;
        }
        const int interval = JsonExt::intValue(values[i]);
        if (interval >= kNeverInterval) {
            return false;
        }
        // The days must exceed the interval: with an interval of 3, the third whole day is still
        // too early and the fourth is due.
        if (daysSince(store->getStringForKey(keys[i]), now) <= interval) {
            return false;
        }
    }
    return true;
}

bool ReviewDialog::isDue() {
    return isDue(static_cast<std::time_t>(Clock::nowSeconds()));
}

bool ReviewDialog::isExempt() {
    Dictionary* intervals = UserModel::getInstance()->getReviewIntervals();
    if (!intervals) {
        return false;
    }
    for (const char* key : {"after", "writed", "cancel"}) {
        const Ref* value = intervals->objectForKey(key);
        // A missing interval is passed over here, whereas isDue() takes it as a reason not to ask.
        if (value && JsonExt::intValue(value) >= kNeverInterval) {
            return true;
        }
    }
    return false;
}

std::string ReviewDialog::answerDate() {
    std::string date = UserModel::getInstance()->getLastCommDate();
    // Without a server date the device's local day is used, in the order of year, month and day
    // that daysSince() reads.
    if (date.empty()) {
        char today[16];
        std::time_t now = static_cast<std::time_t>(Clock::nowSeconds());
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(today, sizeof today, "%Y-%m-%d", &local);
        date = today;
    }
    // The zeros put the answer at the start of its day, so the days count from midnight: an answer
    // given at 20:00 is already one whole day old four hours later.
    return date + "-00-00-00";
}

std::string ReviewDialog::uidWithCheckDigit(const std::string& uid) {
    const int digit = InvitationInputScene::checkDigit(uid);
    // A negative result means that there is no check digit, and the id is then sent unchanged.
    return digit < 0 ? uid : uid + std::to_string(digit);
}

// --- Answers ------------------------------------------------------------------------------------------

void ReviewDialog::answered(Ref* sender, const char* key) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey(key, answerDate());
    // Written out at once, so that the answer is kept even if the game ends soon after.
    store->flush();
    // Closing may drop the last other reference to the dialog, yet answerHandler_ is still read
    // afterwards.
    RefPtr<ReviewDialog> self(this);
    // Fetched before closing, since a dialog taken off its screen no longer has a parent.
    Node* screen = getParent();
    actionClosing();
    if (screen) {
        SingleButtonDialogScene::setEnable(screen, true);
    }
    if (answerHandler_) {
        answerHandler_(sender);
    }
}

void ReviewDialog::btnLaterCallback(Ref* sender) {
    if (!sending_) {
        answered(sender, UserDefaultKey::kReviewDialogLaterDate);
    }
}

void ReviewDialog::btnCloseCallback(Ref* sender) {
    if (sending_) {
        return;
    }
    answered(sender, UserDefaultKey::kReviewDialogCloseDate);
    // Runs after the answer handler, when the date is stored and the dialog has closed. The copy
    // lets the handler replace closeHandler_ while it is running.
    if (closeHandler_) {
        SenderHandler handler = closeHandler_;
        handler(sender);
    }
}

void ReviewDialog::btnReviewCallback(Ref*) {
    if (sending_) {
        return;
    }
    // Stays set beyond the answer of the server until the store step has run, so neither "later"
    // nor close can store a second date in between.
    sending_ = true;
    setButtonTouchEnable(false);
    LoadingLayer::showLoading(this);
    auto parameters = Dictionary::create();
    parameters->setString(uidWithCheckDigit(UserModel::getInstance()->getGameUserId()), "uid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &ReviewDialog::successThanks, &ReviewDialog::failThanks);
    request->asyncConnection(kThanksPath, parameters.get());
}

void ReviewDialog::successThanks(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    // A refused request ends like a failed one: no date is stored, and the player can tap review
    // again.
    if (!model || model->getHeader() != 0) {
        failThanks();
        return;
    }
    Node* screen = getParent();
    if (screen) {
        screen->pause();
    }
    // The delayed step holds this reference, so the dialog outlives the wait before the store
    // opens.
    RefPtr<ReviewDialog> self(this);
    scheduleOnce(
        [self, screen](float) {
            if (screen) {
                screen->resume();
            }
            EngineExt::BrowserLauncher::launchUrl(host::settings().storeUrl);
            self->sending_ = false;
            self->answered(self->mainButton_.get(), UserDefaultKey::kReviewDialogReviewDate);
        },
        kStoreDelaySeconds, "ReviewDialog::store");
}

void ReviewDialog::failThanks() {
    LoadingLayer::hideLoading(this, true);
    // Undoes what btnReviewCallback() locked, so that all the answers are open again.
    sending_ = false;
    setButtonTouchEnable(true);
    // A dialog that stands on no screen carries the message itself.
    Node* screen = getParent() ? getParent() : static_cast<Node*>(this);
    // Takes away the message of an earlier try, so that repeated failures do not pile up.
    screen->removeChildByTag(kFailDialogTag);
    if (auto dialog =
            SingleButtonDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"))) {
        screen->addChild(dialog, kFailDialogZ, kFailDialogTag);
    }
}
