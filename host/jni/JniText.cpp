/*
 * Converts text between UTF-8 and UTF-16 by code point, so Java strings never pass through JNI's
 * modified UTF-8. toJava and fromJava add the JVM calls around the two pure converters.
 */
#include "host/jni/JniText.h"

#include "engine/base/Utf8.h"

namespace host::jni {
namespace {

// Code points from 0x10000 up become a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D and
// 0xDE00.
void appendUtf16(std::u16string& out, char32_t code) {
    if (code >= 0x10000) {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(code));
    }
}

} // namespace

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // No character needs more UTF-16 units than it has UTF-8 bytes, so this is enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        engine::Utf8::Character character = engine::Utf8::decodeAt(text, i);
        appendUtf16(out, character.code);
        i += character.length;
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t code = text[i];
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the text; it
        // falls through to the replacement.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = engine::Utf8::kReplacement;
        }
        engine::Utf8::append(out, code);
    }
    return out;
}

jstring toJava(JNIEnv* env, const std::string& text) {
    std::u16string wide = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
}

std::string fromJava(JNIEnv* env, jstring text) {
    if (!text) {
        return {};
    }
    jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        return {};
    }
    // The length is passed explicitly because the text may contain NUL.
    std::string out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(length));
    env->ReleaseStringChars(text, chars);
    return out;
}

} // namespace host::jni
