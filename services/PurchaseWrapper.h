#pragma once
// The platform store through the host: the store's prices of the shop's products and the payment
// of one of them. The host registers a payment with the game server and reports the pearls it
// granted. Those pearls are added to the user model here, on the main thread, as soon as the
// answer arrives, whether or not the screen that asked is still there; the screen is then told.
// One product request or payment is pending at a time; a call made meanwhile fails at once and
// leaves the pending one alone.

#include "host/Callbacks.h"
#include "services/PendingOperation.h"

#include <functional>
#include <string>
#include <vector>

namespace OSPurchaseWrapper {

// One product of the shop: the server's fields and, once the store answered, its price.
struct PurchaseItem {
    std::string productId;
    std::string itemName;
    int qty = 0;
    float storePrice = 0;
    // Percent of extra pearls included in the quantity.
    int bonus = 0;
    std::string priceText;
    // The store's own price text (the product's price in the player's currency).
    std::string storePriceText;
};

class PurchaseWrapper : public engine::Ref, public host::PurchaseReceiver {
public:
    using Handler = std::function<void()>;
    using ListHandler = std::function<void(const std::vector<PurchaseItem>& storeProducts)>;
    using PearlHandler = std::function<void(int pearls)>;
    static constexpr const char* kRegistrationPath = "purchase4/apearl/";

    static PurchaseWrapper* sharedInstance();
    static bool canPayments() { return true; }

    // Asks the store for the products' prices. onList gets what the store knows (id, price text,
    // numeric price); a garbled answer counts as a failure.
    void requestProducts(engine::Ref* target, ListHandler onList, Handler onFail,
                         const std::vector<std::string>& productIds);
    // Hands the product to the store. The pearls granted are in the user model before onSuccess
    // or onMaintenance runs.
    void payProduct(engine::Ref* target, PearlHandler onSuccess, Handler onFail, PearlHandler onMaintenance,
                    const PurchaseItem& item, float price);
    bool isPending() const { return pending_; }

    // The store's product list as the host gives it (a JSON array of {"productId", "price",
    // "numericPrice"}); nothing for a garbled text. Rows without an id are left out.
    static bool parseStoreProducts(const std::string& text, std::vector<PurchaseItem>& products);

    // The host's answers (on the main thread).
    void productsReceived(const std::string& products) override;
    void productsFailed() override;
    void paySucceeded(int pearls) override;
    void payMaintenance(int pearls) override;
    void payFailed() override;

    PurchaseWrapper();

private:
    void clear();
    static void grant(int pearls);

    bool pending_ = false;
    engine::RefPtr<engine::Ref> target_;
    ListHandler onList_;
    Handler onFail_;
    PearlHandler onSuccess_;
    PearlHandler onMaintenance_;
};

} // namespace OSPurchaseWrapper
