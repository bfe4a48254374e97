#include "play/RareItemModel.h"

#include "engine/base/Value.h"
#include "net/JsonExt.h"
#include "net/TransferDataModel.h"

RareItemModel* RareItemModel::getInstance() {
    static engine::RefPtr<RareItemModel> instance = engine::makeRef<RareItemModel>();
    return instance.get();
}

void RareItemModel::clear() {
    exists_ = false;
    itemId_.clear();
    itemName_.clear();
    effectStr_.clear();
    pearlQty_ = 0;
    used_ = false;
}

bool RareItemModel::setServerData(const TransferDataModel* model) {
    clear();
    engine::Ref* rare = model ? model->getValue("rare") : nullptr;
    // The server sends the offer as a list of one record, or an empty list for none.
    if (auto* list = dynamic_cast<engine::Array*>(rare)) {
        rare = list->objectAtIndex(0);
    }
    auto* offer = dynamic_cast<engine::Dictionary*>(rare);
    // An offer without an item is no offer: buying it would send an empty id.
    if (!offer || offer->valueForKey("item_id").empty()) {
        return false;
    }
    exists_ = true;
    itemId_ = offer->valueForKey("item_id");
    itemName_ = offer->valueForKey("item_name");
    effectStr_ = offer->valueForKey("effect_str");
    pearlQty_ = std::max(0, JsonExt::intValue(offer->objectForKey("pearl_qty")));
    return true;
}

void RareItemModel::takeOffer(const TransferDataModel* model) {
    clear();
    if (model && model->getValue("rare")) {
        setServerData(model);
    }
}
