#include "services/TextLimit.h"

namespace TextLimit {

std::string cutToCharacters(std::string_view text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    std::size_t index = 0;
    while (index < text.size() && characters < maxCharacters) {
        auto lead = static_cast<unsigned char>(text[index]);
        std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 1;
        std::size_t next = index + 1;
        // Continuation bytes belong to the character; a short or broken sequence ends early.
        while (next < text.size() && next < index + length &&
               (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
            ++next;
        }
        index = next;
        ++characters;
    }
    return std::string(text.substr(0, index));
}

std::string fillFirstPlaceholder(std::string_view text, std::string_view value) {
    std::string filled(text);
    if (auto at = filled.find("%s"); at != std::string::npos) {
        filled.replace(at, 2, value);
    }
    return filled;
}

} // namespace TextLimit
