// Fuzzes the bridge's text conversion: any bytes become valid UTF-16, and converting back and
// forth again changes nothing.

#include "host/jni/JniText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::u16string wide = host::jni::utf8ToUtf16(bytes);
    std::string text = host::jni::utf16ToUtf8(wide.data(), wide.size());
    std::u16string again = host::jni::utf8ToUtf16(text);
    if (again != wide || host::jni::utf16ToUtf8(again.data(), again.size()) != text) {
        __builtin_trap();
    }
    // UTF-16 from Java may hold lone surrogates; they become U+FFFD, never bad UTF-8.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    std::string fromJava = host::jni::utf16ToUtf8(units.data(), units.size());
    std::u16string back = host::jni::utf8ToUtf16(fromJava);
    if (host::jni::utf16ToUtf8(back.data(), back.size()) != fromJava) {
        __builtin_trap();
    }
    return 0;
}
