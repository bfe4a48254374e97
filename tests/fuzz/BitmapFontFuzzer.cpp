// Fuzzes the bitmap font reader: any bytes either fail to read, with a reason, or give a font
// whose pages are contained relative names.

#include "engine/formats/BitmapFontFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::formats::BitmapFontFile font;
    std::string error;
    if (!engine::formats::parseBitmapFontFile(text, font, error)) {
        if (error.empty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    for (const auto& [id, page] : font.pages) {
        if (!engine::formats::isContainedRelativePath(page)) {
            std::abort();
        }
    }
    return 0;
}
