#pragma once
// The desktop host's own reading of the development server's answers to the requests it makes
// itself (the Google+ token refresh, a purchase's registration): the envelope's header and the
// detail's values, read straight from the JSON.

#include <cjson/cJSON.h>

#include <memory>
#include <string>

namespace host::desktop {

struct Envelope {
    // The "header" number truncated toward zero and held to the int range; -1 without one.
    int header = -1;
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root{nullptr, cJSON_Delete};
    // The "detail" value, owned by root; null without one.
    const cJSON* detail = nullptr;
};

// The envelope of an answer body (a JSON array of {"key", "value"}); header -1 and no detail for
// a body that is not one.
Envelope readEnvelope(const std::string& body);

// The detail's value for the name as text: a string as it is, a number as its whole part (held to
// the 64-bit range); "" for anything else or a detail that is not an object.
std::string detailText(const cJSON* detail, const char* name);

} // namespace host::desktop
