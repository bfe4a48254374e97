// Fuzzes the development server's reading of a request body: the text check, the JSON object and
// every typed reading of its parameters. A refusal is a RequestError, never a crash.

#include "server/Json.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tk::server;
    std::string body(reinterpret_cast<const char*>(data), size);
    if (!checkRequestText(body).empty()) {
        return 0;
    }
    Json request(cJSON_ParseWithLength(body.data(), body.size()));
    if (!request || !cJSON_IsObject(request.get())) {
        return 0;
    }
    Params params(request.get());
    for (const char* key : {"uid", "fid", "access_token", "score", "used_items", "message", "note", ""}) {
        try {
            (void)params.text(key);
        } catch (const RequestError&) {
        }
        try {
            (void)params.textLines(key);
        } catch (const RequestError&) {
        }
        try {
            (void)params.integer(key);
        } catch (const RequestError&) {
        }
        try {
            (void)params.text(key, "-1");
        } catch (const RequestError&) {
        }
        try {
            (void)params.integer(key, 0);
        } catch (const RequestError&) {
        }
        (void)cutText(params.has(key) ? printCompact(params.raw(key)) : body, 16);
    }
    return 0;
}
