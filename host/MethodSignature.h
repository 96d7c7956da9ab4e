#pragma once
// A JNI method signature of the kind the host boundary can call: parameters of type int, boolean
// and java.lang.String, and a void, boolean or java.lang.String result.
#include <optional>
#include <string_view>
#include <vector>

namespace host {

/// The Java types that cross the host boundary (the letters JNI uses, 'S' for java.lang.String).
enum class JavaType : char { Void = 'V', Int = 'I', Boolean = 'Z', String = 'S' };

struct MethodSignature {
    std::vector<JavaType> parameters;  // never Void
    JavaType result = JavaType::Void;

    /// "(ILjava/lang/String;)Z" -> {Int, String} and Boolean. nullopt for a signature the boundary
    /// cannot call ("(J)V", "(Ljava/lang/Object;)V", "()I", "(V)V") or one that is not well formed
    /// ("", "()", "(I", "()ZZ").
    static std::optional<MethodSignature> parse(std::string_view jni);

    bool operator==(const MethodSignature&) const = default;
};

}  // namespace host
