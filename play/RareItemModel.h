#pragma once
// The rare item the server offers for the next play ("r1" combo rush or "r2" time stop), from the
// "rare" record of an item list answer, and whether the player bought it. One shared instance for
// the process; every item list answer clears it and fills it again.

#include "engine/base/Ref.h"

#include <string>

class TransferDataModel;

class RareItemModel : public engine::Ref {
public:
    static RareItemModel* getInstance();

    void clear();
    // Reads the answer's "rare" offer (a record, or a list holding one); an empty or unusable
    // offer leaves the model cleared. True when an offer is now held.
    bool setServerData(const TransferDataModel* model);
    // Clears the model and takes the offer of an item list answer, when it has one.
    void takeOffer(const TransferDataModel* model);

    bool existsData() const { return exists_; }
    void setExists(bool exists) { exists_ = exists; }
    bool getUsed() const { return used_; }
    void setUsed(bool used) { used_ = used; }
    const std::string& getItem_id() const { return itemId_; }
    void setItem_id(const std::string& id) { itemId_ = id; }
    const std::string& getItem_name() const { return itemName_; }
    void setItem_name(const std::string& name) { itemName_ = name; }
    // The two characters "¥n" in it stand for a line break.
    const std::string& getEffect_str() const { return effectStr_; }
    void setEffect_str(const std::string& effect) { effectStr_ = effect; }
    int getPearl_qty() const { return pearlQty_; }
    void setPearl_qty(int pearls) { pearlQty_ = pearls; }

    RareItemModel() = default;

private:
    bool exists_ = false;
    std::string itemId_;
    std::string itemName_;
    std::string effectStr_;
    int pearlQty_ = 0;
    bool used_ = false;
};
