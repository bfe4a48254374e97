// Fuzzes the reading of server answers: any bytes as a body must either be refused or give a
// model whose every reading is safe, and whose detail writes back as JSON.

#include "net/JsonConverter.h"
#include "net/JsonExt.h"
#include "net/TransferDataModel.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto answer = JsonConverter::sharedConverter()->arrayFrom(body);
    if (!answer) {
        return 0;
    }
    auto model = TransferDataModel::create();
    model->setData(answer.get());
    (void)model->getHeader();
    (void)model->getDate();
    for (const char* key : {"note", "pearl", "achieves", "uid", ""}) {
        (void)model->getInt(key);
        (void)model->getFloat(key);
        (void)model->getBool(key);
        (void)model->getString(key);
        for (std::size_t index = 0; index < 3; ++index) {
            (void)JsonExt::intValue(model->getValue(index, key));
        }
    }
    if (auto* detail = engine::refCast<engine::Dictionary>(model->getDetail())) {
        (void)JsonConverter::sharedConverter()->strFrom(detail);
    } else if (auto* list = engine::refCast<engine::Array>(model->getDetail())) {
        (void)JsonConverter::sharedConverter()->strFrom(list);
    }
    return 0;
}
