package com.brelvox.Torvanel;

import com.brelvox.test.HostLog;

/** The host's bridge class: what the library's platform bridge calls. */
public final class NetworkJNI {
    private NetworkJNI() {}

    public static void doJniMessage(int code, int arg, int extra) {
        HostLog.record("NetworkJNI.doJniMessage " + code + " " + arg + " " + extra);
    }

    public static void doJniMessageInt(int code, int value, int extra) {
        HostLog.record("NetworkJNI.doJniMessageInt " + code + " " + value + " " + extra);
    }

    public static void doAnalytics_ScreenName(String name) {
        HostLog.recordTexts("NetworkJNI.doAnalytics_ScreenName", name);
    }

    public static void doAnalytics_Event(String category, String action, String label) {
        HostLog.recordTexts("NetworkJNI.doAnalytics_Event", category, action, label);
    }

    public static void doMsgToast(String text) {
        HostLog.recordTexts("NetworkJNI.doMsgToast", text);
    }

    public static void doGameCall(String text) {
        HostLog.recordTexts("NetworkJNI.doGameCall", text);
    }
}
