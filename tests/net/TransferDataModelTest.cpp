/*
 * Parses short JSON texts with the shared converter, loads the array into a model and checks what
 * its getters return. The answer is a list of key and value pairs, so lookup must not depend on
 * their order. A detail may be a dictionary, read by key, or an array, read by index and key, and
 * the form that does not fit gives null.
 */
#include "net/TransferDataModel.h"
#include "net/JsonConverter.h"
#include "net/JsonExt.h"

#include <gtest/gtest.h>

namespace {

// The local reference to the parsed array ends on return, so the model is read after this helper
// has let go of it.
engine::RefPtr<TransferDataModel> modelFrom(const char* text) {
    auto array = JsonConverter::sharedConverter()->arrayFrom(text);
    EXPECT_TRUE(array) << text;
    auto model = TransferDataModel::create();
    model->setData(array.get());
    return model;
}

} // namespace

TEST(TransferDataModel, FindsEnvelopeElementsByKeyInAnyOrder) {
    auto model = modelFrom(R"([
        {"key": "date", "value": "2026-12-22 18:00:00"},
        "stray text", {"no key": 1}, {"key": 5, "value": 1}, {"key": "other", "value": 9},
        {"key": "detail", "value": {"pearl": "12abc", "flag": "false", "on": "1"}},
        {"key": "header", "value": 0}])");
    EXPECT_EQ(model->getHeader(), 0);
    EXPECT_EQ(model->getDate(), "2026-12-22 18:00:00");
    EXPECT_TRUE(model->hasDate());
    // Leading digits count and the rest is dropped: "12abc" reads as 12.
    EXPECT_EQ(model->getInt("pearl"), 12);
    // The text itself is judged, not its presence: "false" is false though it is not empty.
    EXPECT_FALSE(model->getBool("flag"));
    EXPECT_TRUE(model->getBool("on"));
    EXPECT_EQ(model->getInt("missing"), 0);
    EXPECT_EQ(model->getString("missing"), "");
    EXPECT_EQ(model->getValue(0, "pearl"), nullptr) << "index form on a dictionary detail";
}

TEST(TransferDataModel, MissingOrOddElementsReadAsNothing) {
    // A numeric header is cut toward zero (-8000.7 gives -8000) and held at the int limit
    // (4294967296 gives 2147483647). The text "0" is no number here, so the header stays -1. Text
    // and numbers count as a detail, true does not.
    struct Case {
        const char* text;
        int header;
        bool hasDetail;
    } kCases[] = {
        {R"([{"key": "detail", "value": {"a": "1"}}])", -1, true},
        {R"([{"key": "header", "value": 0}])", 0, false},
        {R"([{"key": "header", "value": -8000.7}])", -8000, false},
        {R"([{"key": "header", "value": "0"}])", -1, false},
        {R"([{"key": "header", "value": 4294967296}])", 2147483647, false},
        {R"([{"key": "header", "value": 0}, {"key": "detail", "value": "57"}])", 0, true},
        {R"([{"key": "header", "value": 0}, {"key": "detail", "value": 57}])", 0, true},
        {R"([{"key": "header", "value": 0}, {"key": "detail", "value": true}])", 0, false},
        {R"([])", -1, false},
    };
    for (const Case& c : kCases) {
        auto model = modelFrom(c.text);
        EXPECT_EQ(model->getHeader(), c.header) << c.text;
        EXPECT_EQ(model->getDetail() != nullptr, c.hasDetail) << c.text;
        EXPECT_EQ(model->getDate(), "") << c.text;
    }
}

TEST(TransferDataModel, ArrayDetailIsReadByIndex) {
    auto model = modelFrom(R"([{"key": "header", "value": -2000},
        {"key": "detail", "value": [{"note": "Back at 18:00"}, "not a dictionary"]}])");
    EXPECT_EQ(model->getHeader(), -2000);
    EXPECT_EQ(JsonExt::textValue(model->getValue(0, "note")), "Back at 18:00");
    EXPECT_EQ(model->getValue(1, "note"), nullptr);
    // The array has two entries, so index 7 is past its end and must give null.
    EXPECT_EQ(model->getValue(7, "note"), nullptr);
    EXPECT_EQ(model->getValue("note"), nullptr) << "key form on an array detail";
}
