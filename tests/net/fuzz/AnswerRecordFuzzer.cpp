// Fuzzes what every server answer tells the whole game (its date and the achievements it reports):
// any body that reads as an answer gives at most the asked-for number of ids, never more than the
// answer named, each read safely whatever the entry is.

#include "net/AnswerRecord.h"
#include "net/JsonConverter.h"
#include "net/TransferDataModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto answer = JsonConverter::sharedConverter()->arrayFrom(body);
    if (!answer) {
        return 0;
    }
    auto model = TransferDataModel::create();
    model->setData(answer.get());
    for (std::size_t maxIds : {std::size_t(0), std::size_t(3), std::size_t(100)}) {
        const AnswerRecord record = readAnswerRecord(*model, maxIds);
        const std::size_t expected = record.achievementCount < maxIds ? record.achievementCount : maxIds;
        if (record.achievementIds.size() != expected || record.hasDate != model->hasDate() ||
            (record.hasDate && record.date != model->getDate())) {
            std::abort();
        }
    }
    return 0;
}
