/*
 * Turns the item lists into flags, and the flags into the save's text. usedItem starts from zeroed
 * flags and passes both lists through readList and setFlag; usedItemsText looks only at r3 and n4.
 */
#include "play/PlayRecord.h"

#include <sstream>

namespace {

void setFlag(tk::puzzle::_UsedItem& items, const std::string& id, bool rareList) {
    if (!rareList) {
        if (id == "n1")
            items.n1 = 1;
        else if (id == "n2")
            items.n2 = 1;
        else if (id == "n3")
            items.n3 = 1;
        else if (id == "n4")
            items.n4 = 1;
    } else {
        if (id == "r1")
            items.r1 = 1;
        else if (id == "r2")
            items.r2 = 1;
    }
}

void readList(tk::puzzle::_UsedItem& items, const std::string& list, bool rareList) {
    std::stringstream stream(list);
    std::string id;
    // "n1,n4" sets n1 and n4. An empty list sets nothing, a repeated id changes nothing more, and
    // spaces are not trimmed, so " n2" matches no flag.
    while (std::getline(stream, id, ',')) {
        setFlag(items, id, rareList);
    }
}

} // namespace

tk::puzzle::_UsedItem PlaySetup::usedItem() const {
    tk::puzzle::_UsedItem items{};
    readList(items, normalItems, false);
    readList(items, rareItems, true);
    return items;
}

std::string usedItemsText(const tk::puzzle::_UsedItem& items) {
    std::string text;
    if (items.r3) {
        text = "r3";
    }
    if (items.n4) {
        text += text.empty() ? "n4" : ",n4";
    }
    return text;
}
