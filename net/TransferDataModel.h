#pragma once
// One parsed server answer. The answer is a JSON array of objects {"key": ..., "value": ...}; the
// elements "header" (the result code, a number), "detail" (a dictionary or an array of
// dictionaries) and "date" (text) are found by key in any order, and everything else is ignored.

#include "engine/base/Value.h"

#include <string>

class TransferDataModel : public engine::Ref {
public:
    static constexpr int kNoHeader = -1;

    static engine::RefPtr<TransferDataModel> create() { return engine::makeRef<TransferDataModel>(); }

    // Fills the model from an answer array. Elements that are not objects with a text "key" are
    // skipped; a later element with the same key replaces an earlier one.
    void setData(const engine::Array* answer);

    // The result code, truncated toward zero (saturating); -1 when the answer had none.
    int getHeader() const { return header_; }
    // Whether the answer carried a numeric "header" at all.
    bool hasHeader() const { return hasHeader_; }
    const std::string& getDate() const { return date_; }
    bool hasDate() const { return hasDate_; }
    // The detail: a Dictionary, an Array, a single String or JsonNumber, or nothing. It lives as
    // long as the model; a handler that keeps part of it holds its own reference.
    engine::Ref* getDetail() const { return detail_.get(); }

    // The detail's value for the key when the detail is a dictionary; nothing otherwise.
    engine::Ref* getValue(const std::string& key) const;
    // The value for the key in the detail's element at the index, when the detail is an array whose
    // element there is a dictionary; nothing otherwise.
    engine::Ref* getValue(std::size_t index, const std::string& key) const;

    // The text of getValue(key) ("" when missing or not text), and its integer, float and boolean
    // readings.
    std::string getString(const std::string& key) const;
    int getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    bool getBool(const std::string& key) const;

private:
    int header_ = kNoHeader;
    bool hasHeader_ = false;
    engine::RefPtr<engine::Ref> detail_;
    std::string date_;
    bool hasDate_ = false;
};
