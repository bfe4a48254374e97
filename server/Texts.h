#pragma once
// The texts the server writes for players, in the language a request names ("language": "ja",
// "ko", "zh-Hant"; anything else is English): waiting times, the time since a move, message notes
// and the items' names and effects. The database keeps the English texts; they are put into the
// player's language as an answer is written.

#include <cstdint>
#include <string>

namespace tk::server {

enum class Language { English, Japanese, Korean, Chinese };

Language languageOf(const std::string& code);

// "2d 05h" / "2日5時間" / "2일 5시간" / "2天5小時": a waiting time.
std::string durationText(int64_t seconds, Language language);
// "3 h ago" / "3時間前" / "3시간 전" / "3小時前".
std::string agoText(int64_t seconds, Language language);
// A stored message note in the language; a note the server does not know stays as it is.
std::string noteText(const std::string& note, Language language);
// The review request's text ("review_str" of the login).
std::string reviewText(Language language);
// An item's name and effect in the language; unknown items keep the catalogue's English texts.
std::string itemName(const std::string& id, const std::string& english, Language language);
std::string itemEffect(const std::string& id, const std::string& english, Language language);

} // namespace tk::server
