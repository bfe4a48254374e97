#pragma once
// cJSON with ownership, the request's parameters, and the builders of answer details. Every scalar
// of an answer detail is sent as text, as the client reads them.

#include <cjson/cJSON.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tk::server {

struct JsonDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

inline Json makeObject() {
    return Json(cJSON_CreateObject());
}
inline Json makeArray() {
    return Json(cJSON_CreateArray());
}

cJSON* put(cJSON* object, const char* key, const std::string& text);
cJSON* put(cJSON* object, const char* key, const char* text);
cJSON* put(cJSON* object, const char* key, int64_t number);
cJSON* put(cJSON* object, const char* key, int number);
cJSON* put(cJSON* object, const char* key, Json item); // takes the item
cJSON* append(cJSON* array, Json item);                // takes the item
std::string printCompact(const cJSON* item);

// Client texts. The request body must be valid UTF-8 without an escaped NUL (which cJSON would cut a
// text at): otherwise the reason, else "". Valid UTF-8 is Unicode's well-formed UTF-8 (no overlong
// form, no surrogate, nothing past U+10FFFF), the same the game itself accepts; the server never
// repairs text, it refuses it. decodeUtf8 gives the code points of a valid text (false otherwise).
// cutText shortens a valid UTF-8 text to at most maxBytes without splitting a character.
std::string checkRequestText(const std::string& body);
bool validUtf8(const std::string& text);
bool decodeUtf8(const std::string& text, std::u32string& codePoints);
std::string cutText(const std::string& text, std::size_t maxBytes);

// A refused request: the header code and a log text. Thrown inside a request only; the dispatcher
// turns it into an answer and rolls the request's transaction back.
struct RequestError : std::runtime_error {
    RequestError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

// The request's JSON object. Values are texts; a JSON number is taken as its decimal text.
class Params {
public:
    explicit Params(const cJSON* object) : object_(object) {}

    bool has(const char* key) const;
    // Missing, not a text, or holding a control character: RequestError. Reports (textLines) may
    // hold tabs and line breaks.
    std::string text(const char* key) const;
    std::string text(const char* key, const std::string& fallback) const;
    std::string textLines(const char* key) const;
    int64_t integer(const char* key) const; // missing or not a decimal integer: RequestError
    int64_t integer(const char* key, int64_t fallback) const;
    const cJSON* raw(const char* key) const;

private:
    const cJSON* object_;
};

// Strict decimal integer: optional minus and 1..18 digits.
bool parseDecimal(const std::string& text, int64_t& out);

} // namespace tk::server
