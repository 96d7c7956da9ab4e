// Host calls through a real Java VM: FindClass and GetStaticMethodID by the row's name and
// signature at every call, a pending exception checked and cleared after each JNI step, every
// local reference deleted before returning.
#include "host/JniBackend.h"

#include <optional>

#include "host/HostBackend.h"
#include "host/MethodSignature.h"
#include "host/Utf8.h"

namespace host::jni {

namespace {

JavaVM* g_vm = nullptr;
// Clears a pending exception (a missing class or method, or one the host method threw) so the
// next JNI call is legal. True if there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// One prepared call: the class, the method and the arguments as JNI values. Its destructor
// deletes every local reference it made.
class PreparedCall {
public:
    PreparedCall(JNIEnv* env, const Method& method, const std::vector<Arg>& args, JavaType wantedResult)
        : env_(env) {
        const std::optional<MethodSignature> signature = MethodSignature::parse(method.signature);
        // A signature we cannot pass these arguments for is not a method we can call.
        if (!signature || signature->result != wantedResult || signature->parameters.size() != args.size())
            return;
        for (size_t i = 0; i < args.size(); ++i) {
            jvalue v{};
            const JavaType type = signature->parameters[i];
            if (type == JavaType::Int && std::holds_alternative<int32_t>(args[i])) {
                v.i = std::get<int32_t>(args[i]);
            } else if (type == JavaType::Boolean && std::holds_alternative<bool>(args[i])) {
                v.z = std::get<bool>(args[i]) ? JNI_TRUE : JNI_FALSE;
            } else if (type == JavaType::String && std::holds_alternative<std::string>(args[i])) {
                jstring s = newString(env_, std::get<std::string>(args[i]));
                if (!s) return;
                strings_.push_back(s);
                v.l = s;
            } else {
                return;
            }
            values_.push_back(v);
        }
        class_ = env_->FindClass(method.className);
        if (clearException(env_) || !class_) {
            class_ = nullptr;
            return;
        }
        method_ = env_->GetStaticMethodID(class_, method.name, method.signature);
        if (clearException(env_) || !method_) {
            method_ = nullptr;
        }
    }
    ~PreparedCall() {
        for (jstring s : strings_) env_->DeleteLocalRef(s);
        if (class_) env_->DeleteLocalRef(class_);
    }
    PreparedCall(const PreparedCall&) = delete;
    PreparedCall& operator=(const PreparedCall&) = delete;

    bool ready() const { return method_ != nullptr; }
    jclass cls() const { return class_; }
    jmethodID method() const { return method_; }
    const jvalue* values() const { return values_.empty() ? nullptr : values_.data(); }

private:
    JNIEnv* env_;
    jclass class_ = nullptr;
    jmethodID method_ = nullptr;
    std::vector<jstring> strings_;
    std::vector<jvalue> values_;
};

class JniBackend : public Backend {
public:
    bool callVoid(const Method& method, const std::vector<Arg>& args) override {
        JNIEnv* env = currentEnv();
        if (!env) return false;
        PreparedCall call(env, method, args, JavaType::Void);
        if (!call.ready()) return false;
        env->CallStaticVoidMethodA(call.cls(), call.method(), call.values());
        clearException(env);  // what the host method threw is the host's; the call was made
        return true;
    }

    std::optional<bool> callBoolean(const Method& method, const std::vector<Arg>& args) override {
        JNIEnv* env = currentEnv();
        if (!env) return std::nullopt;
        PreparedCall call(env, method, args, JavaType::Boolean);
        if (!call.ready()) return std::nullopt;
        const jboolean r = env->CallStaticBooleanMethodA(call.cls(), call.method(), call.values());
        if (clearException(env)) return false;
        return r == JNI_TRUE;
    }

    std::optional<std::string> callString(const Method& method, const std::vector<Arg>& args) override {
        JNIEnv* env = currentEnv();
        if (!env) return std::nullopt;
        PreparedCall call(env, method, args, JavaType::String);
        if (!call.ready()) return std::nullopt;
        auto result =
            static_cast<jstring>(env->CallStaticObjectMethodA(call.cls(), call.method(), call.values()));
        if (clearException(env)) {
            if (result) env->DeleteLocalRef(result);
            return std::string();
        }
        std::string text = toUtf8(env, result);
        if (result) env->DeleteLocalRef(result);
        return text;
    }
};

JniBackend& backend() {
    static JniBackend b;
    return b;
}

}  // namespace

void attach(JavaVM* vm) {
    g_vm = vm;
    setBackend(vm ? &backend() : nullptr);
}

JavaVM* javaVm() {
    return g_vm;
}

JNIEnv* currentEnv() {
    if (!g_vm) return nullptr;
    void* env = nullptr;
    // Only the engine's main thread (a Java thread) calls the host; a thread that is not attached
    // gets "not found" rather than being attached behind the host's back.
    if (g_vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

std::string toUtf8(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        clearException(env);
        return std::string();
    }
    std::u16string units(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
    env->ReleaseStringChars(text, chars);
    return utf16ToUtf8(units);
}

jstring newString(JNIEnv* env, const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    jstring s =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (clearException(env)) {
        if (s) env->DeleteLocalRef(s);
        return nullptr;
    }
    return s;
}

}  // namespace host::jni
