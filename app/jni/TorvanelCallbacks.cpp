// The callbacks the host's activity (com.brelvox.Torvanel.Torvanel) makes into the library, and
// a probe class (com.brelvox.Torvanel.BridgeProbe) through which a Java host can read what the
// bridge holds and make the bridge's outgoing calls. The only game file that sees JNI types.
// Every callback must come on the engine's main thread.
#include <jni.h>

#include <string>
#include <vector>

#include "app/hNetworkMessage.h"
#include "host/JniBackend.h"

namespace {

std::string& recordedOnlineMessages() {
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

}  // namespace

extern "C" {

// ---- the activity's callbacks -------------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneGooPlayMessage(JNIEnv* env, jobject,
                                                                             jbyteArray data) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    if (!data) return;
    const jsize length = env->GetArrayLength(data);
    jbyte* bytes = env->GetByteArrayElements(data, nullptr);
    if (!bytes) return;
    bridge->doneGooPlayMessage(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
    env->ReleaseByteArrayElements(data, bytes, JNI_ABORT);  // read only: nothing to copy back
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneCountryCode(JNIEnv*, jobject, jint value) {
    hNetworkMessage::SharedInstance()->doneCountryCode(value);
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneLangageCode(JNIEnv*, jobject, jint value) {
    hNetworkMessage::SharedInstance()->doneLangageCode(value);
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneNowVer(JNIEnv*, jobject, jint value) {
    hNetworkMessage::SharedInstance()->doneNowVer(value);
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneGooPlayEnemyPoint(JNIEnv*, jobject,
                                                                                jint value) {
    hNetworkMessage::SharedInstance()->doneGooPlayEnemyPoint(value);
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneGooPlayEnemyName(JNIEnv* env, jobject,
                                                                               jstring text) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->RiceiveEnemyName(host::jni::toUtf8(env, text));
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneGooPlayEnemyNation(JNIEnv* env, jobject,
                                                                                 jstring text) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->setEnemyNation(host::jni::toUtf8(env, text));
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneGooPlayNation(JNIEnv* env, jobject,
                                                                            jstring text) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->setMeNation(host::jni::toUtf8(env, text));
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneVerCode(JNIEnv* env, jobject, jstring text) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->setVer(host::jni::toUtf8(env, text));
}

// ---- the probe --------------------------------------------------------------------------------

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

/// Makes one of the bridge's outgoing calls by its name, with the given texts and integers.
/// False for an unknown operation or too few arguments.
JNIEXPORT jboolean JNICALL Java_com_brelvox_Torvanel_BridgeProbe_call(JNIEnv* env, jclass, jstring operation,
                                                                      jobjectArray texts, jintArray ints) {
    const std::string op = host::jni::toUtf8(env, operation);
    const std::vector<std::string> t = stringArray(env, texts);
    const std::vector<jint> n = intArray(env, ints);
    hNetworkMessage* b = hNetworkMessage::SharedInstance();
    if (op == "JniMessage" && n.size() >= 2) {
        b->JniMessage(n[0], n[1]);
    } else if (op == "JniGooglePlayMsgInt" && n.size() >= 2) {
        b->JniGooglePlayMsgInt(n[0], n[1]);
    } else if (op == "analytics_ScreenName" && !t.empty()) {
        b->analytics_ScreenName(t[0]);
    } else if (op == "analytics_Event" && t.size() >= 3) {
        b->analytics_Event(t[0], t[1], t[2]);
    } else if (op == "setToastMsg" && !t.empty()) {
        b->setToastMsg(t[0]);
    } else if (op == "moregameCall" && !t.empty()) {
        b->moregameCall(t[0]);
    } else {
        return JNI_FALSE;
    }
    return JNI_TRUE;
}

}  // extern "C"
