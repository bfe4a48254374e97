/*
 * Runs store operations one at a time: a request records its target and handlers, holds the host's
 * purchase slot and calls the bridge. The host's answer moves the target and the handler it needs
 * into locals, resets the state with clear() and then runs the handler, which may therefore start
 * the next request. Granted pearls are added to the user model before that. The store's product
 * list arrives as JSON text and is parsed into items here.
 */
#include "services/PurchaseWrapper.h"

#include "app/kit/LocalizedString.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "model/UserModel.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <limits>
#include <memory>

namespace OSPurchaseWrapper {

PurchaseWrapper* PurchaseWrapper::sharedInstance() {
    static engine::RefPtr<PurchaseWrapper> instance = engine::makeRef<PurchaseWrapper>();
    return instance.get();
}

// The texts are looked up once, when the first sharedInstance() call builds the wrapper.
PurchaseWrapper::PurchaseWrapper() {
    host::bridge().setBillingMessage(LocalizedString::getLocalizedString("MESSAGE_PURCHASE_COMPLETE"),
                                     LocalizedString::getLocalizedString("MESSAGE_PURCHASE_CANCEL"),
                                     LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
}

void PurchaseWrapper::requestProducts(engine::Ref* target, ListHandler onList, Handler onFail,
                                      const std::vector<std::string>& productIds) {
    // The new caller's onFail runs before this method returns. The stored handlers belong to the
    // earlier operation and must not be overwritten.
    if (pending_) {
        engine::logLine("Purchase", "a product list was asked while the store is busy");
        if (onFail) {
            onFail();
        }
        return;
    }
    // State is complete before the bridge is called, so an answer given during that call finds its
    // handlers.
    pending_ = true;
    target_ = engine::RefPtr<engine::Ref>(target);
    onList_ = std::move(onList);
    onFail_ = std::move(onFail);
    host::pendingPurchase().hold(this);
    host::bridge().requestProduct(productIds);
}

void PurchaseWrapper::payProduct(engine::Ref* target, PearlHandler onSuccess, Handler onFail,
                                 PearlHandler onMaintenance, const PurchaseItem& item, float price) {
    if (pending_) {
        engine::logLine("Purchase", "a payment was asked while the store is busy");
        if (onFail) {
            onFail();
        }
        return;
    }
    pending_ = true;
    target_ = engine::RefPtr<engine::Ref>(target);
    onSuccess_ = std::move(onSuccess);
    onFail_ = std::move(onFail);
    onMaintenance_ = std::move(onMaintenance);
    host::pendingPurchase().hold(this);
    // The price sent is the argument, not the item's storePrice; the item supplies just its id.
    // The registration path has no leading slash, so the base URL has to end with one.
    host::bridge().addPaymentProduct(UserModel::getInstance()->getGameUserId(), item.productId, price,
                                     host::settings().serverBaseUrl + kRegistrationPath);
}

// The list is cleared first, so a false return leaves it empty. An empty JSON array is a valid
// answer: it returns true with no items. The unique_ptr frees the parsed tree on every return.
bool PurchaseWrapper::parseStoreProducts(const std::string& text, std::vector<PurchaseItem>& products) {
    products.clear();
    std::unique_ptr<cJSON, void (*)(cJSON*)> root(cJSON_ParseWithLength(text.data(), text.size()),
                                                  cJSON_Delete);
    if (!root || !cJSON_IsArray(root.get())) {
        return false;
    }
    const cJSON* row = nullptr;
    cJSON_ArrayForEach(row, root.get()) {
        const cJSON* id = cJSON_GetObjectItemCaseSensitive(row, "productId");
        // A row that is not an object has no such member and is skipped here too.
        if (!cJSON_IsString(id) || !id->valuestring || !*id->valuestring) {
            continue;
        }
        PurchaseItem item;
        item.productId = id->valuestring;
        if (const cJSON* price = cJSON_GetObjectItemCaseSensitive(row, "price"); cJSON_IsString(price)) {
            item.storePriceText = price->valuestring;
        }
        const cJSON* numeric = cJSON_GetObjectItemCaseSensitive(row, "numericPrice");
        // The numeric price may come as a number or as a string such as "4.99". A negative number
        // matches neither branch and leaves the default 0.
        if (cJSON_IsNumber(numeric) && std::isfinite(numeric->valuedouble) && numeric->valuedouble >= 0) {
            item.storePrice = static_cast<float>(numeric->valuedouble);
        } else if (cJSON_IsString(numeric)) {
            // Read the same under every locale: the store writes a point.
            double value = engine::textToDouble(numeric->valuestring);
            // NaN fails the first comparison and a value above the float range fails the second;
            // both give 0.
            item.storePrice =
                value >= 0 && value <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0;
        }
        products.push_back(std::move(item));
    }
    return true;
}

// Leaves target_ out because each answer method has moved it into a local beforehand. The handlers
// are reset explicitly, since a moved-from std::function has an unspecified state.
void PurchaseWrapper::clear() {
    pending_ = false;
    onList_ = nullptr;
    onFail_ = nullptr;
    onSuccess_ = nullptr;
    onMaintenance_ = nullptr;
}

// Zero or less is ignored, so an answer cannot lower the player's count.
void PurchaseWrapper::grant(int pearls) {
    if (pearls <= 0) {
        return;
    }
    UserModel* user = UserModel::getInstance();
    // The header follows the new count.
    user->setPeal(user->getPeal() + pearls);
}

// The local target keeps the screen alive until the handler has returned. A valid but empty list
// goes to onList, not to onFail.
void PurchaseWrapper::productsReceived(const std::string& text) {
    std::vector<PurchaseItem> products;
    const bool ok = parseStoreProducts(text, products);
    engine::RefPtr<engine::Ref> target = std::move(target_);
    ListHandler onList = std::move(onList_);
    Handler onFail = std::move(onFail_);
    clear();
    if (ok && onList) {
        onList(products);
    } else if (!ok && onFail) {
        onFail();
    }
}

void PurchaseWrapper::productsFailed() {
    engine::RefPtr<engine::Ref> target = std::move(target_);
    Handler onFail = std::move(onFail_);
    clear();
    if (onFail) {
        onFail();
    }
}

// The handler gets the pearls granted, not the new total: with 50 owned and 20 granted, the user
// model holds 70 and onSuccess receives 20.
void PurchaseWrapper::paySucceeded(int pearls) {
    grant(pearls);
    engine::RefPtr<engine::Ref> target = std::move(target_);
    PearlHandler onSuccess = std::move(onSuccess_);
    clear();
    if (onSuccess) {
        onSuccess(pearls);
    }
}

// Differs from a success just in the handler. With 0 pearls nothing is added, yet the handler
// still runs.
void PurchaseWrapper::payMaintenance(int pearls) {
    grant(pearls);
    engine::RefPtr<engine::Ref> target = std::move(target_);
    PearlHandler onMaintenance = std::move(onMaintenance_);
    clear();
    if (onMaintenance) {
        onMaintenance(pearls);
    }
}

void PurchaseWrapper::payFailed() {
    engine::RefPtr<engine::Ref> target = std::move(target_);
    Handler onFail = std::move(onFail_);
    clear();
    if (onFail) {
        onFail();
    }
}

} // namespace OSPurchaseWrapper
