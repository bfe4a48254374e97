#pragma once
// The pearl shop, pushed over the current screen: the server's products with the store's prices,
// the free-pearl offer, the legal documents, and buying through the platform store. A purchase
// that would carry the pearls to the cap is refused before the store is asked.

#include "app/AndroidLayer.h"
#include "services/PurchaseWrapper.h"

#include <string>
#include <vector>

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemLabel;
class Sprite;
} // namespace engine
class KestScrollView;
class ShopScene;
class TransferDataModel;

// The rows of the product list.
class ShopScrollContents : public engine::Layer {
public:
    static constexpr float kWidth = 500;
    static constexpr float kRowHeight = 130;

    static engine::RefPtr<ShopScrollContents> create(ShopScene* parent);
    void initWithProducts(const std::vector<OSPurchaseWrapper::PurchaseItem>& items);
    void setRewardBanner(const engine::Size& size, const engine::Vec2& point);
    void buyProduct(engine::Ref* sender);
    void showReward(engine::Ref* sender);
    void shownReward(engine::Ref* object);

    // The buy button of a row (tests).
    engine::MenuItem* buyButton(std::size_t index) const;
    engine::MenuItem* rewardButton() const { return rewardButton_.get(); }
    void onExit() override;

private:
    ShopScene* parent_ = nullptr;
    std::vector<engine::RefPtr<engine::MenuItem>> buyButtons_;
    engine::RefPtr<engine::MenuItem> rewardButton_;
    bool observing_ = false;
};

class ShopScene : public AndroidLayer {
public:
    static constexpr int kPearlCap = 100000;
    static constexpr int kCapDialogTag = 8888;
    static constexpr int kMaintenanceDialogTag = 1111;
    static constexpr int kFailDialogTag = 9999;
    static constexpr int kDialogZ = 99999;
    static constexpr const char* kProductsPath = "purchase4/aproducts/";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<ShopScene> create();
    bool init() override;

    void onEnterTransitionDidFinish() override;
    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;

    void readProducts();
    void successReadProduct(TransferDataModel* model);
    void failReadProduct();
    void successProducts(const std::vector<OSPurchaseWrapper::PurchaseItem>& storeProducts);
    void failProducts();
    // From a row's buy button: the cap check, then the store.
    void payProduct(std::size_t index);
    void executeBilling(float delta);
    void successPayProducts();
    void failPayProducts();
    void maintenancePayProducts();
    void showMeaintenanceDialog(const std::string& text);

    void btnAgreementCallback(engine::Ref* sender);
    void btnPrivacyCallback(engine::Ref* sender);
    void btnCommercialCallback(engine::Ref* sender);
    void btnSettlementCallback(engine::Ref* sender);
    void btnLimityCallback(engine::Ref* sender);
    void btnCloseCallback(engine::Ref* sender);

    const std::vector<OSPurchaseWrapper::PurchaseItem>& products() const { return products_; }
    ShopScrollContents* contents() const { return contents_.get(); }
    KestScrollView* listView() const { return view_.get(); }
    engine::MenuItem* closeButton() const { return closeButton_.get(); }
    bool isListBuilt() const { return listBuilt_; }

    // Turns every menu of the shop on or off.
    void setMenusEnabled(bool enabled);
    // Pops the shop (the running scene below comes back).
    void leave();

private:
    void layout(bool landscape);
    void buildList();
    void showFailure();
    void openDocument(const std::string& event, const std::string& path);

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> panel_;
    engine::RefPtr<engine::Label> title_;
    engine::RefPtr<KestScrollView> view_;
    engine::RefPtr<ShopScrollContents> contents_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::Menu> linkMenu_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    std::vector<engine::RefPtr<engine::MenuItemLabel>> links_;
    std::vector<OSPurchaseWrapper::PurchaseItem> products_;
    std::size_t buying_ = 0;
    bool requested_ = false;
    bool listBuilt_ = false;
    bool leaving_ = false;
    bool landscape_ = false;
};
