// Fuzzes the desktop host's own reading of the development server's answers (the Google+ token
// refresh, a purchase's registration): any bytes give a header and detail texts, never a crash.

#include "engine/base/Value.h"
#include "host/desktop/ServerAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    host::desktop::Envelope answer = host::desktop::readEnvelope(body);
    for (const char* name : {"g_access_token", "pearl", "", "uid"}) {
        (void)engine::textToInt(host::desktop::detailText(answer.detail, name));
    }
    return 0;
}
