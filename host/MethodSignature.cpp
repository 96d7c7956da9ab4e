/*
 * Reads a signature from left to right by taking types off the front of one shrinking view.
 * takeType only recognises the four types, and parse decides where each may stand.
 */
#include "host/MethodSignature.h"

namespace host {

namespace {

constexpr std::string_view kString = "Ljava/lang/String;";

// The type at the start of `rest`, consumed; nullopt for any other type.
std::optional<JavaType> takeType(std::string_view& rest) {
    if (rest.starts_with(kString)) {
        rest.remove_prefix(kString.size());
        return JavaType::String;
    }
    if (rest.empty()) return std::nullopt;
    const char c = rest.front();
    rest.remove_prefix(1);
    switch (c) {
        case 'V':
            return JavaType::Void;
        case 'I':
            return JavaType::Int;
        case 'Z':
            return JavaType::Boolean;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<MethodSignature> MethodSignature::parse(std::string_view jni) {
    if (!jni.starts_with('(')) return std::nullopt;
    std::string_view rest = jni.substr(1);
    MethodSignature signature;
    while (!rest.starts_with(')')) {
        std::optional<JavaType> type = takeType(rest);
        if (!type || *type == JavaType::Void) return std::nullopt;
        signature.parameters.push_back(*type);
    }
    rest.remove_prefix(1);
    std::optional<JavaType> result = takeType(rest);
    // Int passes as a parameter but not as a result: the backend has calls for void, boolean and
    // String only.
    if (!result || !rest.empty() || *result == JavaType::Int) return std::nullopt;
    signature.result = *result;
    return signature;
}

}  // namespace host
