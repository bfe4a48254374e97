/*
 * Shortens UTF-8 text by characters and fills a placeholder by plain search and replace.
 */
#include "services/TextLimit.h"

#include "engine/base/Utf8.h"

namespace TextLimit {

std::string cutToCharacters(std::string_view text, std::size_t maxCharacters) {
    return std::string(text.substr(0, engine::Utf8::bytesOfCharacters(text, maxCharacters)));
}

std::string fillFirstPlaceholder(std::string_view text, std::string_view value) {
    std::string filled(text);
    // Without a "%s" the text comes back unchanged; one inside the value is not filled again.
    if (auto at = filled.find("%s"); at != std::string::npos) {
        filled.replace(at, 2, value);
    }
    return filled;
}

} // namespace TextLimit
