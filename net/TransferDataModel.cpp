/*
 * Turns a parsed answer array into header, detail and date, and gives typed access to the detail.
 * setData sorts the elements by key and keeps a value only if its type fits; the getters then look
 * into the stored detail and yield null when its shape does not match the call. With a detail of
 * [{"note": "x"}], getValue(0, "note") finds the text, while getValue("note") gives null because
 * the detail is no dictionary.
 */
#include "net/TransferDataModel.h"

#include "net/JsonExt.h"

void TransferDataModel::setData(const engine::Array* answer) {
    // Everything is reset first, so a model filled a second time, or with a null array, keeps
    // nothing of the earlier answer.
    header_ = kNoHeader;
    hasHeader_ = false;
    detail_.reset();
    date_.clear();
    hasDate_ = false;
    if (!answer) {
        return;
    }
    for (const auto& element : *answer) {
        auto* entry = engine::refCast<engine::Dictionary>(element.get());
        if (!entry) {
            continue;
        }
        auto* key = entry->get<engine::String>("key");
        if (!key) {
            continue;
        }
        engine::Ref* value = entry->objectForKey("value");
        if (key->text() == "header") {
            // A header of another type is passed over: hasHeader_ stays false, or an earlier
            // numeric header stays in force.
            if (auto* number = engine::refCast<JsonExt::JsonNumber>(value)) {
                header_ = number->intValue();
                hasHeader_ = true;
            }
        } else if (key->text() == "detail") {
            // A dictionary or an array of dictionaries as a rule; a single text or number where the
            // whole answer is one value (the pearl refresh sends the count alone).
            if (engine::refCast<engine::Dictionary>(value) || engine::refCast<engine::Array>(value) ||
                engine::refCast<engine::String>(value) || engine::refCast<JsonExt::JsonNumber>(value)) {
                detail_ = value;
            }
        } else if (key->text() == "date") {
            if (auto* text = engine::refCast<engine::String>(value)) {
                date_ = text->text();
                hasDate_ = true;
            }
        }
    }
}

engine::Ref* TransferDataModel::getValue(const std::string& key) const {
    auto* dictionary = engine::refCast<engine::Dictionary>(detail_.get());
    return dictionary ? dictionary->objectForKey(key) : nullptr;
}

engine::Ref* TransferDataModel::getValue(std::size_t index, const std::string& key) const {
    auto* array = engine::refCast<engine::Array>(detail_.get());
    if (!array) {
        return nullptr;
    }
    auto* element = array->at<engine::Dictionary>(index);
    return element ? element->objectForKey(key) : nullptr;
}

std::string TransferDataModel::getString(const std::string& key) const {
    // A missing key reaches JsonExt as a null pointer, here and in the three readings below, so
    // the fallback value is decided there.
    return JsonExt::textValue(getValue(key));
}
int TransferDataModel::getInt(const std::string& key) const {
    return JsonExt::intValue(getValue(key));
}
float TransferDataModel::getFloat(const std::string& key) const {
    return JsonExt::floatValue(getValue(key));
}
bool TransferDataModel::getBool(const std::string& key) const {
    return JsonExt::boolValue(getValue(key));
}
