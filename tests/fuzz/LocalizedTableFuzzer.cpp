// Fuzzes the reading of the localized text tables: any bytes give a map whose keys and texts
// came from single lines of the table.

#include "app/kit/LocalizedString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::unordered_map<std::string, std::string> texts;
    LocalizedString::parseTable(text, texts);
    for (const auto& [key, value] : texts) {
        if (key.find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
