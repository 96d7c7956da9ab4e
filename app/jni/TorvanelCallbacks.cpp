// The callbacks the host's activity (com.brelvox.Torvanel.Torvanel) makes into the library. The
// only game file that sees JNI types. Every callback must come on the engine's main thread. A
// null array or string from the host is no report at all and changes nothing.
#include <jni.h>

#include "app/services/hNetworkMessage.h"
#include "host/JniBackend.h"

extern "C" {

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
    if (!text) return;  // no text at all: the old one stays
    bridge->RiceiveEnemyName(host::jni::toUtf8(env, text));
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneGooPlayEnemyNation(JNIEnv* env, jobject,
                                                                                 jstring text) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    if (!text) return;  // no text at all: the old one stays
    bridge->setEnemyNation(host::jni::toUtf8(env, text));
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneGooPlayNation(JNIEnv* env, jobject,
                                                                            jstring text) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    if (!text) return;  // no text at all: the old one stays
    bridge->setMeNation(host::jni::toUtf8(env, text));
}

JNIEXPORT void JNICALL Java_com_brelvox_Torvanel_Torvanel_doneVerCode(JNIEnv* env, jobject, jstring text) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    if (!text) return;  // no text at all: the old one stays
    bridge->setVer(host::jni::toUtf8(env, text));
}

}  // extern "C"
