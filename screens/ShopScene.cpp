/*
 * Runs the pearl shop from the first request to the final pop. Once the enter transition ends, the
 * screen reads the server's products, hands their ids to the store wrapper, copies the store's
 * prices into products_ by id and then builds the rows. A buy button carries its row's index in
 * products_ as its tag; a tap goes from ShopScrollContents through payProduct to executeBilling,
 * whose three outcomes leave the shop, bring the list back or show the maintenance dialog. The
 * menus stay off during a payment, a dialog or the closing slide. layout derives all positions
 * from the window size and can be repeated at any time after init has made the nodes.
 */
#include "screens/ShopScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BrowserLauncher.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/KestScrollView.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemLabel.h"
#include "host/Settings.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"
#include "services/RewardWrapper.h"

#include <algorithm>

using namespace engine;
using OSPurchaseWrapper::PurchaseItem;
using OSPurchaseWrapper::PurchaseWrapper;

namespace {

// Longer than the 0.4 seconds of the slide in releaseAnimation, so the panel has finished moving
// when the scene is popped. Change the two together.
constexpr float kLeaveSeconds = 0.5f;
constexpr float kPaySeconds = 0.2f;
constexpr float kListWidth = ShopScrollContents::kWidth;
// Upper limits for the list's height; layout takes less when the window is too low for the whole
// panel.
constexpr float kPortraitListHeight = 725;
constexpr float kLandscapeListHeight = 470;
const Color4B kBrown{90, 50, 20, 255};

const char* kSe = "SE_GE_1.mp3";

std::string text(const char* key) {
    return LocalizedString::getLocalizedString(key);
}

// A product of the server's list; rows without an id cannot be bought and are left out.
bool readProduct(const Ref* row, PurchaseItem& item) {
    // The cast gives null both for a null row and for a row that is not a dictionary, so one test
    // refuses both.
    const auto* product = dynamic_cast<const Dictionary*>(row);
    if (!product) {
        return false;
    }
    item.productId = JsonExt::textValue(product->objectForKey("product_id"));
    if (item.productId.empty()) {
        return false;
    }
    item.itemName = JsonExt::textValue(product->objectForKey("item_name"));
    // A negative quantity becomes 0, so it can't lower the sum that payProduct holds against the
    // cap.
    item.qty = std::max(0, JsonExt::intValue(product->objectForKey("qty")));
    item.bonus = std::max(0, JsonExt::intValue(product->objectForKey("omake_qty")));
    item.priceText = JsonExt::textValue(product->objectForKey("price"));
    return true;
}

} // namespace

// --- The list ----------------------------------------------------------------------------------------

RefPtr<ShopScrollContents> ShopScrollContents::create(ShopScene* parent) {
    auto contents = makeRef<ShopScrollContents>();
    if (!contents->init()) {
        return nullptr;
    }
    // A plain pointer back to the shop: the shop holds these contents by RefPtr, and a counted
    // reference here would keep both alive in a cycle.
    contents->parent_ = parent;
    contents->setAnchorPoint({0, 0});
    return contents;
}

// Builds the rows anew, so it may be called again with another list. The total height is fixed
// first, then the rows are placed from the top down, since y grows upwards. With the reward offer
// and three products there are 4 rows and a height of 520: the banner's lower edge is at 390, the
// first product's middle at 325 and its border at 260.
void ShopScrollContents::initWithProducts(const std::vector<PurchaseItem>& items) {
    removeAllChildren();
    buyButtons_.clear();
    rewardButton_ = nullptr;
    const bool reward = UserModel::getInstance()->canShowReward();
    const std::size_t rows = items.size() + (reward ? 1 : 0);
    // With no rows at all the height is 1 instead of 0, so the contents never have an empty size.
    const float height = std::max<float>(1, kRowHeight * static_cast<float>(rows));
    setContentSize(Size(kWidth, height));
    float top = height;
    if (reward) {
        setRewardBanner(Size(kWidth, kRowHeight), Vec2(0, top - kRowHeight));
        top -= kRowHeight;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PurchaseItem& item = items[i];
        const float middle = top - kRowHeight / 2;
        auto iconBack = Sprite::create("Background_ItemIcon.png");
        iconBack->setScale(0.8f);
        iconBack->setPosition(62, middle + 8);
        addChild(iconBack);
        auto pearl = Sprite::create("Icon_Pearl.png");
        pearl->setPosition(iconBack->getContentSize().width / 2, iconBack->getContentSize().height / 2);
        iconBack->addChild(pearl);
        auto quantity = Label::createWithBMFont("Fnt_BrownNum.fnt", "×" + std::to_string(item.qty));
        quantity->setScale(0.8f);
        quantity->setPosition(62, middle - 46);
        addChild(quantity, 2);

        auto name = Label::createWithTTF(item.itemName, "ArialRoundedMTBold", 32, Size(250, 40));
        name->setTextColor(kBrown);
        name->setAnchorPoint({0, 0.5f});
        name->setPosition(128, middle + 30);
        addChild(name);
        // The bonus is a percentage and is shown as it came, 10 as "10%"; at 0 the row has neither
        // badge nor number.
        if (item.bonus != 0) {
            auto extra = Sprite::create("Icon_ExtraPearls.png");
            extra->setScale(0.5f);
            extra->setPosition(400, middle + 32);
            addChild(extra);
            auto percent = Label::createWithTTF(std::to_string(item.bonus) + "%", "ArialRoundedMTBold", 24);
            percent->setTextColor(Color4B{200, 60, 40, 255});
            percent->setAnchorPoint({0, 0.5f});
            percent->setPosition(424, middle + 32);
            addChild(percent);
        }
        auto plate = Sprite::create("Background_RankingTerm.png");
        plate->setScaleX(0.55f);
        plate->setScaleY(0.75f);
        plate->setPosition(238, middle - 22);
        addChild(plate);
        // The store's own text wins, as it is the price the platform will ask. A product the store
        // did not return falls back to the server's text.
        const std::string shownPrice = item.storePriceText.empty() ? item.priceText : item.storePriceText;
        auto price = Label::createWithTTF(shownPrice, "ArialRoundedMTBold", 28, Size(210, 40),
                                          TextHAlignment::Center, TextVAlignment::Center);
        price->setTextColor(kBrown);
        price->setPosition(238, middle - 22);
        addChild(price);

        auto buy = ScreenParts::button("Button_Buy.png", "Button_Buyon.png",
                                       [this](Ref* sender) { buyProduct(sender); });
        buy->setScale(0.52f);
        // The tag is the index into the list given here, and buyProduct reads it back to choose
        // the product. The shop's products_ must therefore keep its order for as long as these
        // rows are shown.
        buy->setTag(static_cast<int>(i));
        buy->setPosition(kWidth - 72, middle - 22);
        auto menu = KestScrollMenu::createWithItem(buy);
        // At the origin the menu adds no shift, so the button's position counts in the contents'
        // coordinates like that of the row's other nodes.
        menu->setPosition(0, 0);
        addChild(menu, 5);
        buyButtons_.push_back(buy);

        auto border = Sprite::create("Icon_Border.png");
        border->setScaleX(0.88f);
        border->setScaleY(1);
        border->setPosition(kWidth / 2, top - kRowHeight);
        addChild(border);
        top -= kRowHeight;
    }
}

// Takes the lower left corner of the row and its size. The offer has no index in products_, so its
// button goes to showReward and is kept apart from buyButtons_.
void ShopScrollContents::setRewardBanner(const Size& size, const Vec2& point) {
    const float middle = point.y + size.height / 2;
    auto icon = ScreenParts::localeSprite("Store_Icon_FreePearl.png");
    icon->setScale(0.55f);
    icon->setPosition(point.x + 120, middle + 28);
    addChild(icon);
    auto word = Label::createWithTTF(text("WORD_PEARL"), "ArialRoundedMTBold", 28);
    word->setTextColor(kBrown);
    word->setAnchorPoint({0, 0.5f});
    word->setPosition(point.x + 20, middle - 28);
    addChild(word);
    auto price = ScreenParts::localeSprite("Store_Price_Free.png");
    price->setScale(0.4f);
    price->setPosition(point.x + 230, middle - 28);
    addChild(price);
    rewardButton_ =
        ScreenParts::button("Store_Button_GetFree.png", "", [this](Ref* sender) { showReward(sender); });
    rewardButton_->setScale(0.52f);
    rewardButton_->setPosition(point.x + size.width - 72, middle - 22);
    auto menu = KestScrollMenu::createWithItem(rewardButton_);
    menu->setPosition(0, 0);
    addChild(menu, 5);
    auto border = Sprite::create("Icon_Border.png");
    border->setScaleX(0.88f);
    border->setScaleY(1);
    border->setPosition(point.x + size.width / 2, point.y);
    addChild(border);
    // A rebuilt list comes through here again; the flag keeps a single registration, or one notice
    // would call shownReward several times.
    if (!observing_) {
        observing_ = true;
        NotificationCenter::getInstance()->addObserver(
            this, [this](Ref* object) { shownReward(object); },
            RewardSupport::RewardWrapper::kNoticeShownReward);
    }
}

// An index past the last row gives nullptr, and so does any index before the list is built.
MenuItem* ShopScrollContents::buyButton(std::size_t index) const {
    return index < buyButtons_.size() ? buyButtons_[index].get() : nullptr;
}

void ShopScrollContents::buyProduct(Ref* sender) {
    auto* button = dynamic_cast<MenuItem*>(sender);
    if (!button || !parent_) {
        return;
    }
    // A button that the list view reports as scrolled out of sight is ignored, with no sound and
    // no purchase.
    if (parent_->listView() && !parent_->listView()->isNodeVisible(button)) {
        return;
    }
    AudioEngineWrapper::sharedEngine()->playEffect(kSe);
    // Raising a negative tag to 0 keeps it from turning into a huge unsigned index; payProduct
    // checks the upper end.
    parent_->payProduct(static_cast<std::size_t>(std::max(0, button->getTag())));
}

void ShopScrollContents::showReward(Ref*) {
    AudioEngineWrapper::sharedEngine()->playEffect(kSe);
    // The button stays off until the notice reaches shownReward, so repeated taps can't ask for a
    // second reward meanwhile.
    if (rewardButton_) {
        rewardButton_->setEnabled(false);
    }
    RewardSupport::RewardWrapper::showReward();
}

void ShopScrollContents::shownReward(Ref*) {
    // The button is null when a rebuilt list has no offer, while the observer may still be
    // registered from an earlier build.
    if (rewardButton_) {
        rewardButton_->setEnabled(true);
    }
}

// The observer's handler holds this object by plain pointer, so it has to be removed before the
// contents can go away. Clearing the flag lets a later setRewardBanner register again.
void ShopScrollContents::onExit() {
    if (observing_) {
        NotificationCenter::getInstance()->removeObserver(this,
                                                          RewardSupport::RewardWrapper::kNoticeShownReward);
        observing_ = false;
    }
    Layer::onExit();
}

// --- The screen --------------------------------------------------------------------------------------

RefPtr<Scene> ShopScene::scene() {
    RefPtr<ShopScene> shop = create();
    if (!shop) {
        return nullptr;
    }
    // Sent after the null test, so a shop that could not be created is not counted as viewed.
    GAISupport::GAIWrapper::sendView("Shop");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(shop);
    return scene;
}

RefPtr<ShopScene> ShopScene::create() {
    RefPtr<ShopScene> shop = makeRef<ShopScene>();
    return shop->init() ? shop : nullptr;
}

bool ShopScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    PurchaseWrapper::sharedInstance();
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    panel_ = Sprite::create("Background_WoodSheetOn.png");
    // The z orders stack the screen: the panel at 10, the title and the list at 20, the menus at
    // 40, and the dialogs far above them at kDialogZ.
    addChild(panel_, 10);
    title_ = Label::createWithTTF(text("WORD_SHOP"), "ArialRoundedMTBold", 40);
    title_->setTextColor(Color4B{255, 255, 255, 255});
    title_->enableOutline(Color4B{110, 60, 20, 255}, 3);
    addChild(title_, 20);

    contents_ = ShopScrollContents::create(this);
    view_ = KestScrollView::create(Size(kListWidth, kPortraitListHeight), contents_);
    view_->setDirection(ScrollView::Direction::Vertical);
    // Hidden until buildList has put rows into it.
    view_->setVisible(false);
    addChild(view_, 20);

    closeButton_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                       makeSelector(this, &ShopScene::btnCloseCallback));
    menu_ = ScreenParts::menuOf(closeButton_);
    addChild(menu_, 40);

    auto link = [this](const char* key, void (ShopScene::*handler)(Ref*)) {
        auto item = MenuItemLabel::createWithText(text(key), "Thonburi", 30, makeSelector(this, handler));
        if (auto* label = dynamic_cast<Label*>(item->getLabel())) {
            label->setTextColor(Color4B{255, 255, 255, 255});
            label->enableOutline(Color4B{80, 50, 20, 255}, 2);
        }
        // One line each, made smaller when the language's words run long.
        const float width = item->getContentSize().width;
        // A text 300 wide is scaled by 250 / 300, about 0.83. The two columns in layout are 260
        // apart, so 250 leaves a gap of 10 between neighbours.
        if (width > 250) {
            item->setScale(250 / width);
        }
        links_.push_back(item);
    };
    link("WORD_AGREEMENT", &ShopScene::btnAgreementCallback);
    link("WORD_PRIVACY", &ShopScene::btnPrivacyCallback);
    // The Japanese shop has four links and the others two, which makes two rows or one; layout
    // works this out from links_.
    if (LocalizedString::getLocaleCode() == "ja") {
        link("WORD_COMMERCIAL", &ShopScene::btnCommercialCallback);
        link("WORD_SETTLEMENT", &ShopScene::btnSettlementCallback);
    }
    linkMenu_ = Menu::create();
    for (const auto& item : links_) {
        linkMenu_->addChild(item);
    }
    linkMenu_->setPosition(0, 0);
    addChild(linkMenu_, 40);
    // Stays at the end: layout uses the background, panel, title, view, close button and links
    // directly, so all of them must exist before it first runs.
    initPosition();
    return true;
}

void ShopScene::layout(bool landscape) {
    // Remembered so that buildList and failPayProducts can repeat the layout for the same
    // orientation.
    landscape_ = landscape;
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    // The panel carries the title above the list and the links, two a row, below it.
    const float linkRows = static_cast<float>((links_.size() + 1) / 2);
    // The height of the panel without the list: 80 for the title, a gap of 20, 40 for each row of
    // links and 10 at the bottom. One row makes 150, two make 190. The positions below use the
    // same numbers and must change with them.
    const float chrome = 80 + 20 + 40 * linkRows + 10;
    // The 24 leaves 12 above and 12 below the centred panel. A landscape window 640 high with one
    // row of links has 640 - 24 - 150 = 466 for the list, less than the limit of 470, so 466 is
    // used.
    const float listHeight =
        std::min(landscape ? kLandscapeListHeight : kPortraitListHeight, window.height - 24 - chrome);
    const float panelHeight = listHeight + chrome;
    const Size panelSize = panel_->getContentSize();
    panel_->setScaleX(1.0f);
    // Only the height is stretched, so the close button can be placed by the picture's own width.
    // The lower bound of 1 avoids a division by zero.
    panel_->setScaleY(panelHeight / std::max(1.0f, panelSize.height));
    const float panelMiddle = centre.y;
    panel_->setPosition(centre.x, panelMiddle);
    const float panelTop = panelMiddle + panelHeight / 2;
    title_->setPosition(centre.x, panelTop - 40);
    closeButton_->setPosition(centre.x + panelSize.width / 2 - 30, panelTop - 30);
    view_->setViewSize(Size(kListWidth, listHeight));
    const float listBottom = panelTop - 80 - listHeight;
    view_->setPosition(centre.x - kListWidth / 2, listBottom);
    if (listBuilt_) {
        const float contentHeight = contents_->getContentSize().height;
        // Brings the first row to the top edge of the view. Contents 1300 high in a view of 725
        // get the offset -575; contents of 520 get 205 and hang from the top instead of resting on
        // the bottom. Each layout thus also scrolls a built list back to its start.
        view_->setContentOffset(Vec2(0, listHeight - contentHeight));
    }
    // Even indexes go to the left column and odd ones to the right; i / 2 is the row. Link 3
    // stands on the right, 40 below link 1. The first 20 is the gap under the list, the second
    // half a row's height.
    for (std::size_t i = 0; i < links_.size(); ++i) {
        const float x = centre.x + (i % 2 == 0 ? -130.0f : 130.0f);
        const float y = listBottom - 20 - 20 - static_cast<float>(i / 2) * 40;
        links_[i]->setPosition(x, y);
    }
}

void ShopScene::initAnimation() {
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The background is not among the moving nodes, so it stays still behind them.
    for (Node* node : std::initializer_list<Node*>{panel_.get(), title_.get(), view_.get(), menu_.get(),
                                                   linkMenu_.get()}) {
        animation->setSlideInAnimation(node, 0.5f, 0, -window.height);
    }
}

// Moves the same nodes as initAnimation; one added there belongs here too, or it would stay on
// screen while the rest slides out.
void ShopScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    for (Node* node : std::initializer_list<Node*>{panel_.get(), title_.get(), view_.get(), menu_.get(),
                                                   linkMenu_.get()}) {
        animation->setSlideOutAnimation(node, 0.4f, 0, -window.height);
    }
}

void ShopScene::onEnterTransitionDidFinish() {
    AndroidLayer::onEnterTransitionDidFinish();
    // The engine calls this again when a scene pushed over the shop is popped; the flag keeps the
    // products to one request per shop.
    if (!requested_) {
        requested_ = true;
        readProducts();
    }
}

// A plain switch without a nesting count: the last call decides, whoever turned the menus off
// before.
void ShopScene::setMenusEnabled(bool enabled) {
    LayerUtill::setEnableChildLayers(this, enabled);
    menu_->setEnabled(enabled);
    linkMenu_->setEnabled(enabled);
}

// --- The products ------------------------------------------------------------------------------------

void ShopScene::readProducts() {
    // Stays up through both requests, the server's and the store's, until successProducts or
    // showFailure hides it.
    LoadingLayer::showLoading(this);
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &ShopScene::successReadProduct, &ShopScene::failReadProduct);
    request->asyncConnection(kProductsPath, Dictionary::create().get());
}

// Any header other than 0 counts as a failure, like a missing model. A detail that is not an array
// leaves products_ and the ids empty, and the store is still asked.
void ShopScene::successReadProduct(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        failReadProduct();
        return;
    }
    products_.clear();
    std::vector<std::string> ids;
    if (const auto* list = dynamic_cast<const Array*>(model->getDetail())) {
        for (const auto& row : *list) {
            PurchaseItem item;
            if (readProduct(row.get(), item)) {
                // The id is copied before the item is moved into products_; after the move its
                // strings can no longer be relied on.
                ids.push_back(item.productId);
                products_.push_back(std::move(item));
            }
        }
    }
    PurchaseWrapper::sharedInstance()->requestProducts(
        this, [this](const std::vector<PurchaseItem>& store) { successProducts(store); },
        [this] { failProducts(); }, ids);
}

void ShopScene::failReadProduct() {
    showFailure();
}

// Fills the store's prices into the server's list, whose order and length stay as they are. If the
// server sent A and B and the store knows only B, A keeps its empty store text and is shown with
// the server's price. The rows copy the text when they are made, so this has to come before
// buildList.
void ShopScene::successProducts(const std::vector<PurchaseItem>& storeProducts) {
    for (PurchaseItem& item : products_) {
        for (const PurchaseItem& store : storeProducts) {
            if (store.productId == item.productId) {
                item.storePrice = store.storePrice;
                item.storePriceText = store.storePriceText;
            }
        }
    }
    buildList();
    LoadingLayer::hideLoading(this, true);
}

void ShopScene::failProducts() {
    showFailure();
}

// The order matters: the contents get their size from building the rows, the view then takes that
// size, and listBuilt_ must be set before layout or the scroll offset would be skipped.
void ShopScene::buildList() {
    contents_->initWithProducts(products_);
    view_->setContainer(contents_);
    view_->setContentSize(contents_->getContentSize());
    listBuilt_ = true;
    view_->setVisible(true);
    layout(landscape_);
}

void ShopScene::showFailure() {
    LoadingLayer::hideLoading(this, false);
    // Takes away an earlier failure dialog first, so two failures don't stack two dialogs under
    // one tag.
    removeChildByTag(kFailDialogTag);
    setMenusEnabled(false);
    // The dialog is the shop's child: its handlers hold the shop by pointer.
    auto closed = [this](Ref*) {
        removeChildByTag(kFailDialogTag);
        LoadingLayer::hideLoading(this, true);
        setMenusEnabled(true);
        leave();
    };
    // The dialog's button and its close button share one handler: without products there is
    // nothing to return to, so both ways out leave the shop.
    auto dialog = SingleButtonDialogScene::create(text("MESSAGE_FAIL_CONECTION"), this, closed);
    if (!dialog) {
        return;
    }
    dialog->setCloseButtonTappedHandller(this, closed);
    addChild(dialog, kDialogZ, kFailDialogTag);
}

// --- Buying ------------------------------------------------------------------------------------------

void ShopScene::payProduct(std::size_t index) {
    // Refuses an index outside the list, a tap while the cap dialog is open and a tap while a
    // purchase is still under way.
    if (index >= products_.size() || getChildByTag(kCapDialogTag) ||
        PurchaseWrapper::sharedInstance()->isPending()) {
        return;
    }
    const PurchaseItem& item = products_[index];
    // Added as long long so that a very large quantity can't overflow an int. Reaching the cap
    // exactly is already refused: 99900 pearls plus 100 stop here, 99899 plus 100 go on.
    const long long after = static_cast<long long>(UserModel::getInstance()->getPeal()) + item.qty;
    if (after >= kPearlCap) {
        setMenusEnabled(false);
        auto closed = [this](Ref*) {
            removeChildByTag(kCapDialogTag);
            setMenusEnabled(true);
        };
        auto dialog = SingleButtonDialogScene::create(text("MESSAGE_PERL_CAP"), this, closed);
        if (dialog) {
            dialog->setFontSize(34, 3);
            dialog->setCloseButtonTappedHandller(this, closed);
            addChild(dialog, kDialogZ, kCapDialogTag);
        }
        return;
    }
    // The index is kept for executeBilling, which runs 0.2 seconds later, when the list has
    // already disappeared from the screen.
    buying_ = index;
    setMenusEnabled(false);
    view_->setVisible(false);
    scheduleOnce([this](float delta) { executeBilling(delta); }, kPaySeconds, "ShopScene::pay");
}

void ShopScene::executeBilling(float) {
    // Checked again because products_ could have been refilled with fewer rows during the delay.
    if (buying_ >= products_.size()) {
        return;
    }
    // A copy, so the purchase doesn't depend on products_ keeping this element in place.
    const PurchaseItem item = products_[buying_];
    PurchaseWrapper::sharedInstance()->payProduct(
        this, [this](int) { successPayProducts(); }, [this] { failPayProducts(); },
        [this](int) { maintenancePayProducts(); }, item, item.storePrice);
}

void ShopScene::successPayProducts() {
    // The pearls are in the user model already.
    RefPtr<ShopScene> self(this);
    scheduleOnce(
        [self](float) {
            GAISupport::GAIWrapper::sendEvent("buyPearl", "tap", "btnBuyPearl");
            self->setMenusEnabled(true);
            self->leave();
        },
        kLeaveSeconds, "ShopScene::bought");
}

// Undoes what payProduct did before billing: the menus come on, the list is shown and layout puts
// it back at its first row.
void ShopScene::failPayProducts() {
    GAISupport::GAIWrapper::sendException(false, "payError");
    setMenusEnabled(true);
    view_->setVisible(true);
    layout(landscape_);
}

// The list stays hidden and the menus off, since the dialog leads to the title screen and not back
// to the shop.
void ShopScene::maintenancePayProducts() {
    showMeaintenanceDialog(text("MESSAGE_MAINTENANCE"));
}

void ShopScene::showMeaintenanceDialog(const std::string& message) {
    Scene* running = Director::getInstance()->getRunningScene();
    // Placed on the running scene when there is one, which is also where keyBackClicked looks for
    // it; the shop is the fallback.
    Node* host = running ? static_cast<Node*>(running) : static_cast<Node*>(this);
    host->removeChildByTag(kMaintenanceDialogTag);
    // The handler captures nothing, so it works whether or not the shop still exists when the
    // button is tapped.
    auto dialog = SingleButtonDialogScene::create(message, this, [](Ref*) { Routes::goToTitle(0); });
    if (!dialog) {
        return;
    }
    dialog->setVisibleCloseButton(false);
    host->addChild(dialog, kDialogZ, kMaintenanceDialogTag);
}

// --- Documents ---------------------------------------------------------------------------------------

void ShopScene::openDocument(const std::string& event, const std::string& path) {
    GAISupport::GAIWrapper::sendEvent("move", "tap", event);
    // The query is added after the path has been localized, so the lookup sees the bare path
    // without the user's id.
    EngineExt::BrowserLauncher::showWebView(host::settings().documentBaseUrl +
                                                LocalizedString::getLocaleUrlString(path) +
                                                "?id=" + UserModel::getInstance()->getGameUserId(),
                                            0.9f);
    AudioEngineWrapper::sharedEngine()->playEffect(kSe);
    // A second tap before the web view covers the screen opens nothing more.
    setMenusEnabled(false);
    RefPtr<ShopScene> self(this);
    scheduleOnce([self](float) { self->setMenusEnabled(true); }, 1.0f, "ShopScene::document");
}

// The first string is the label of the analytics event, the second the path before localization.
// The other document handlers follow the same pattern.
void ShopScene::btnAgreementCallback(Ref*) {
    openDocument("btnOpenAgreement", "document/agreement.html");
}
void ShopScene::btnPrivacyCallback(Ref*) {
    openDocument("btnPrivacyCallback", "document/privacy.html");
}
void ShopScene::btnCommercialCallback(Ref*) {
    openDocument("btnOpenCommercial", "document/commercial.html");
}
void ShopScene::btnSettlementCallback(Ref*) {
    openDocument("btnOpenSettlement", "document/settlement.html");
}
void ShopScene::btnLimityCallback(Ref*) {
    openDocument("btnLimityCallback", "document/limit.html");
}

// --- Leaving -----------------------------------------------------------------------------------------

void ShopScene::btnCloseCallback(Ref*) {
    if (leaving_) {
        return;
    }
    // Turned off before the slide starts, so no link or product can be tapped on the moving panel.
    setMenusEnabled(false);
    releaseAnimation();
    RefPtr<ShopScene> self(this);
    scheduleOnce([self](float) { self->leave(); }, kLeaveSeconds, "ShopScene::close");
}

void ShopScene::leave() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    Director* director = Director::getInstance();
    // popScene removes whatever scene is on top. If the shop's own scene is not the running one,
    // popping would close another screen, so nothing is popped.
    if (director->getRunningScene() != getParent()) {
        return;
    }
    // Opened as the first screen, the shop has nothing below it: the main screen follows.
    if (director->getSceneCount() > 1 || !Routes::goTo("main")) {
        director->popScene();
    }
}

// Handles the back key from the topmost state down. The maintenance dialog comes first and does
// what its button does, even while a purchase is pending; the cap dialog is merely closed; with
// nothing open the key works like the close button.
void ShopScene::keyBackClicked() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (running && running->getChildByTag(kMaintenanceDialogTag)) {
        running->removeChildByTag(kMaintenanceDialogTag);
        Routes::goToTitle(0);
        return;
    }
    if (getChildByTag(kCapDialogTag)) {
        removeChildByTag(kCapDialogTag);
        setMenusEnabled(true);
        return;
    }
    // The failure dialog has to be answered with its own buttons, and a pending purchase must
    // report its result to the shop, so the key does nothing here.
    if (getChildByTag(kFailDialogTag) || PurchaseWrapper::sharedInstance()->isPending() || leaving_) {
        return;
    }
    btnCloseCallback(nullptr);
}
