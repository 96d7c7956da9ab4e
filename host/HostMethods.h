#pragma once
// Every static method of the host application that the library calls, one row each: the host
// class, the method's name, its JNI signature and what the host does with it. The bridge and the
// consent managers call through these rows; the native registry, torvanel-sim's `host` command,
// the desktop host and the tests know the host's methods from this table; and the JVM test checks
// that the Java host classes have each row, static, with exactly its signature, and that the
// library reaches each one. A new host method is one new row (and the operation that calls it).
#include <cstddef>
#include <string_view>

namespace host {

/// The host classes, as FindClass names them.
inline constexpr const char* kBridgeClass = "com/brelvox/Torvanel/NetworkJNI";  // the platform bridge
inline constexpr const char* kAgreeClass = "com/brelvox/util/AgreeManager";     // the terms agreement
inline constexpr const char* kGdprClass = "com/brelvox/util/GdprManager";       // the privacy consent

// ROW(class, method, JNI signature, what it is for). The method's name is also the name of its
// row's constant, host::method::<name>, so the table holds each name once. Signatures take only
// int (I), boolean (Z) and java.lang.String parameters and return void, boolean or a String
// (host/MethodSignature.h).
// clang-format off
#define TORVANEL_HOST_METHODS(ROW)                                                                    \
    ROW(kBridgeClass, doJniMessage,           "(III)V",                                               \
        "a message to the host: code, argument, 0 (sign-in, matches, popups, pages, achievements)")   \
    ROW(kBridgeClass, doJniMessageInt,        "(III)V",                                               \
        "a message with a number for the game service: code, value, 0 (leaderboard scores, points)") \
    ROW(kBridgeClass, doAnalytics_ScreenName, "(Ljava/lang/String;)V",                                \
        "analytics: the name of the screen now shown")                                                \
    ROW(kBridgeClass, doAnalytics_Event,      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", \
        "analytics: an event's category, action and label")                                          \
    ROW(kBridgeClass, doMsgToast,             "(Ljava/lang/String;)V",                                \
        "a short note on the screen (a toast)")                                                       \
    ROW(kBridgeClass, doGameCall,             "(Ljava/lang/String;)V",                                \
        "opens an entry of the cross-promotion catalogue")                                            \
    ROW(kAgreeClass,  agm_getLanguage,        "()Ljava/lang/String;",                                 \
        "the device's language code; \"ko\" puts the terms agreement first")                          \
    ROW(kAgreeClass,  agm_getPackage,         "()Ljava/lang/String;",                                 \
        "the application's package name, which the policy pages' addresses carry")                   \
    ROW(kAgreeClass,  agm_openUrl,            "(Ljava/lang/String;)V",                                \
        "opens a policy page in the browser")                                                         \
    ROW(kGdprClass,   consentRequest,         "()Z",                                                  \
        "false while the privacy consent is still to be asked for (the consent screen waits)")        \
    ROW(kGdprClass,   getConsentProcessEnd,   "()Z",                                                  \
        "whether the host's consent process has ended")                                              \
    ROW(kGdprClass,   getConsentOn,           "()Z",                                                  \
        "whether the privacy options apply to this player (the options popup offers them)")           \
    ROW(kGdprClass,   showPrivacyOptions,     "()V",                                                  \
        "shows the host's privacy options")
// clang-format on

/// One host static method: a row of kMethods, and only ever one (copies keep their row).
struct Method {
    size_t row;             // its place in kMethods
    const char* className;  // "com/brelvox/Torvanel/NetworkJNI"
    const char* name;       // "doJniMessage"
    const char* signature;  // "(III)V"
    const char* purpose;    // one line: what the host does with it
};

namespace detail {
#define TORVANEL_HOST_ROW_INDEX(cls, method, signature, purpose) method,
enum RowIndex : size_t { TORVANEL_HOST_METHODS(TORVANEL_HOST_ROW_INDEX) kRowCount };
#undef TORVANEL_HOST_ROW_INDEX
}  // namespace detail

/// The table, in the order of the rows above.
inline constexpr Method kMethods[] = {
#define TORVANEL_HOST_ROW(cls, method, signature, purpose) {detail::method, cls, #method, signature, purpose},
    TORVANEL_HOST_METHODS(TORVANEL_HOST_ROW)
#undef TORVANEL_HOST_ROW
};
inline constexpr size_t kMethodCount = detail::kRowCount;

/// One constant per row, named after its method: host::method::doJniMessage.
namespace method {
#define TORVANEL_HOST_CONSTANT(cls, method, signature, purpose) \
    inline constexpr const Method& method = kMethods[detail::method];
TORVANEL_HOST_METHODS(TORVANEL_HOST_CONSTANT)
#undef TORVANEL_HOST_CONSTANT
}  // namespace method

/// The row of the method with this name (names are unique in the table); nullptr when none.
const Method* findMethod(std::string_view name);
/// The row with exactly this class, name and signature; nullptr when the table has none.
const Method* findMethod(std::string_view cls, std::string_view name, std::string_view signature);
/// The row `m` stands for; nullptr for a Method that is not one of the table's rows.
const Method* rowOf(const Method& m);

}  // namespace host
