// The JVM test's window into the game: the natives of com.brelvox.Torvanel.BridgeProbe. Built into
// the test's variant of libtorvanel.so (tests/jni/CMakeLists.txt), beside the shipped library's
// own objects, so it reads and drives the very singletons the JVM's copy of the game holds, while
// the shipped library carries none of this. Main thread only, like every call into the game.
#include <jni.h>

#include <string>
#include <vector>

#include "app/services/hNetworkMessage.h"
#include "consent/AgreeManager.h"
#include "consent/GdprManager.h"
#include "engine/Engine.h"
#include "host/Host.h"
#include "host/HostMethods.h"
#include "host/JniBackend.h"

namespace {

std::string& recordedOnlineMessages() {
    static std::string text;
    return text;
}

// "class.method signature" of every host call that found no method, oldest first.
std::string& missingMethods() {
    static std::string text;
    return text;
}

std::vector<std::string> stringArray(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> out;
    if (!array) return out;
    const jsize n = env->GetArrayLength(array);
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        out.push_back(host::jni::toUtf8(env, s));
        if (s) env->DeleteLocalRef(s);
    }
    return out;
}

std::vector<jint> intArray(JNIEnv* env, jintArray array) {
    std::vector<jint> out;
    if (!array) return out;
    out.resize(static_cast<size_t>(env->GetArrayLength(array)));
    if (!out.empty()) env->GetIntArrayRegion(array, 0, static_cast<jsize>(out.size()), out.data());
    return out;
}

const char* yesNo(bool b) {
    return b ? "true" : "false";
}

}  // namespace

extern "C" {

/// From now on every host call that finds no method is noted. The test calls it right after the
/// library is loaded, before anything else.
JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_BridgeProbe_watchHostCalls(JNIEnv*, jclass) {
    host::setCallObserver([](const host::Call& call) {
        if (!call.found) missingMethods() += call.className + "." + call.method + " " + call.signature + "\n";
    });
}

/// Hands `count` new nodes to the release pool, as the game does between frames, and answers how
/// many objects wait there now.
JNIEXPORT jint JNICALL Java_com_brelvox_Torvanel_BridgeProbe_leaveInReleasePool(JNIEnv*, jclass, jint count) {
    for (jint i = 0; i < count; ++i) (void)eng::Node::create();  // left to the pool
    return static_cast<jint>(eng::AutoreleasePool::pending());
}

/// What the bridge holds, one "key=value" a line.
JNIEXPORT jstring JNICALL Java_com_brelvox_Torvanel_BridgeProbe_state(JNIEnv* env, jclass) {
    hNetworkMessage* b = hNetworkMessage::SharedInstance();
    std::string s;
    s += "language=" + std::to_string(b->languageIndex) + "\n";
    s += "country=" + std::to_string(b->countryCode) + "\n";
    s += "nowVersion=" + std::to_string(b->nowVersion) + "\n";
    s += "version=" + (b->versionName ? *b->versionName : std::string("(none)")) + "\n";
    s += "enemyName=" + b->enemyInfo->name + "\n";
    s += "enemyNation=" + b->enemyInfo->nation + "\n";
    s += "enemyPoint=" + std::to_string(b->enemyInfo->point) + "\n";
    s += "meName=" + b->meInfo->name + "\n";
    s += "meNation=" + b->meInfo->nation + "\n";
    s += "mePoint=" + std::to_string(b->meInfo->point) + "\n";
    s += "online=" + recordedOnlineMessages() + "\n";
    return host::jni::newString(env, s);
}

/// From now on online messages are recorded (as decimal bytes) for state() instead of played.
JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_BridgeProbe_recordOnlineMessages(JNIEnv*, jclass) {
    recordedOnlineMessages().clear();
    hNetworkMessage::SharedInstance()->setOnlineMessageHandler([](const uint8_t* bytes, size_t length) {
        std::string& out = recordedOnlineMessages();
        out += "[";
        for (size_t i = 0; i < length; ++i) out += (i ? " " : "") + std::to_string(bytes[i]);
        out += "]";
    });
}

/// Makes one of the game's outgoing host calls by its operation's name, with the given texts and
/// integers, and answers what the game got back: "" for a void call, "true"/"false" for a boolean
/// one, the text for a string one. "callStaticVoid" with texts class, method, signature (and
/// one more text as its only argument, when given) goes to the host boundary directly and answers
/// whether the method was found. null for an unknown operation or too few arguments.
JNIEXPORT jstring JNICALL Java_com_brelvox_Torvanel_BridgeProbe_call(JNIEnv* env, jclass, jstring operation,
                                                                     jobjectArray texts, jintArray ints) {
    const std::string op = host::jni::toUtf8(env, operation);
    const std::vector<std::string> t = stringArray(env, texts);
    const std::vector<jint> n = intArray(env, ints);
    hNetworkMessage* b = hNetworkMessage::SharedInstance();
    std::string answer;
    if (op == "JniMessage" && n.size() >= 2) {
        b->JniMessage(static_cast<HostMessage>(n[0]), n[1]);
    } else if (op == "JniGooglePlayMsgInt" && n.size() >= 2) {
        b->JniGooglePlayMsgInt(static_cast<HostMessage>(n[0]), n[1]);
    } else if (op == "analytics_ScreenName" && !t.empty()) {
        b->analytics_ScreenName(t[0]);
    } else if (op == "analytics_Event" && t.size() >= 3) {
        b->analytics_Event(t[0], t[1], t[2]);
    } else if (op == "setToastMsg" && !t.empty()) {
        b->setToastMsg(t[0]);
    } else if (op == "moregameCall" && !t.empty()) {
        b->moregameCall(t[0]);
    } else if (op == "agm_getDeviceLanguage") {
        answer = AgreeManager::agm_getDeviceLanguage();
    } else if (op == "agm_getPackageName") {
        answer = AgreeManager::agm_getPackageName();
    } else if (op == "agm_openUrl" && !t.empty()) {
        AgreeManager::agm_openUrl(t[0]);
    } else if (op == "checkGdprOn") {
        answer = yesNo(GdprManager::getInstance()->checkGdprOn());
    } else if (op == "checkGdpr") {
        answer = yesNo(GdprManager::getInstance()->checkGdpr());
    } else if (op == "getGdprCheckOn") {
        answer = yesNo(GdprManager::getInstance()->getGdprCheckOn());
    } else if (op == "showPrivacyOptions") {
        GdprManager::getInstance()->showPrivacyOptions();
    } else if (op == "callStaticVoid" && t.size() >= 3) {
        std::vector<host::Arg> args;
        if (t.size() >= 4) args.emplace_back(t[3]);
        answer = yesNo(host::callStaticVoid(t[0], t[1], t[2], args));
    } else {
        return nullptr;
    }
    return host::jni::newString(env, answer);
}

/// The library's table of host methods, one row a line: class, method, signature and what it is
/// for, separated by tabs.
JNIEXPORT jstring JNICALL Java_com_brelvox_Torvanel_BridgeProbe_hostMethods(JNIEnv* env, jclass) {
    std::string rows;
    for (const host::Method& m : host::kMethods)
        rows += std::string(m.className) + "\t" + m.name + "\t" + m.signature + "\t" + m.purpose + "\n";
    return host::jni::newString(env, rows);
}

/// Host methods the library looked for and did not find since the probe was loaded, one
/// "class.method signature" a line.
JNIEXPORT jstring JNICALL Java_com_brelvox_Torvanel_BridgeProbe_missingHostMethods(JNIEnv* env, jclass) {
    return host::jni::newString(env, missingMethods());
}

}  // extern "C"
