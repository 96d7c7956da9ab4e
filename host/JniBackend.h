#pragma once
// The JNI side of the host boundary, inside the shared library only. The library's load hook
// (app/jni/) attaches the Java VM, and every host call goes through it from then on.
#include <jni.h>

#include <string>

namespace host::jni {

/// Routes host calls through `vm` (nullptr: back to the native registry).
void attach(JavaVM* vm);
/// The VM that loaded the library, or nullptr.
JavaVM* javaVm();
/// The calling thread's environment; nullptr when the thread is not attached to the VM.
JNIEnv* currentEnv();

/// A Java string as standard UTF-8 (read as UTF-16, so characters above U+FFFF come out whole
/// and a lone surrogate becomes U+FFFD). A null string gives "".
std::string toUtf8(JNIEnv* env, jstring text);
/// A new local reference to a Java string made from UTF-8 through UTF-16 (never NewStringUTF,
/// which takes modified UTF-8 only); invalid bytes become U+FFFD. nullptr if out of memory.
jstring newString(JNIEnv* env, const std::string& utf8);

}  // namespace host::jni
