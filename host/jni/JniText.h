#pragma once
// Text between the game (UTF-8) and Java (UTF-16). JNI's own "UTF" calls speak modified UTF-8,
// which differs for NUL and for characters beyond the basic plane (emoji), so the bridge converts
// through UTF-16 itself. Each malformed piece of UTF-8 becomes U+FFFD (engine::Utf8's rule), and so
// does a lone surrogate from Java.

#include <jni.h>

#include <string>

namespace host::jni {

std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const char16_t* text, std::size_t length);

// A new local reference; nullptr when the JVM is out of memory.
jstring toJava(JNIEnv* env, const std::string& text);
// The text of a Java string; "" for null.
std::string fromJava(JNIEnv* env, jstring text);

} // namespace host::jni
