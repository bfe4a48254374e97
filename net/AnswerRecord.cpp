/*
 * Takes the total from the array before the loop that stops at maxIds, so the count can exceed the
 * number of ids kept.
 */
#include "net/AnswerRecord.h"

#include "net/JsonExt.h"

AnswerRecord readAnswerRecord(const TransferDataModel& model, std::size_t maxIds) {
    AnswerRecord record;
    record.hasDate = model.hasDate();
    if (record.hasDate) {
        record.date = model.getDate();
    }
    auto* achieves = engine::refCast<engine::Array>(model.getValue("achieves"));
    if (!achieves) {
        return record;
    }
    record.achievementCount = achieves->count();
    for (const auto& entry : *achieves) {
        if (record.achievementIds.size() == maxIds) {
            break;
        }
        // Anything but a String reads as "" here, so a number is converted next (7.9 becomes "7"),
        // and an entry of another kind stays in the list as an empty id.
        std::string id = JsonExt::textValue(entry.get());
        if (auto* number = engine::refCast<JsonExt::JsonNumber>(entry.get())) {
            id = std::to_string(number->intValue());
        }
        record.achievementIds.push_back(std::move(id));
    }
    return record;
}
