package com.brelvox.util;

import com.brelvox.test.HostLog;

/** The host side of the privacy consent: consent is not required here. */
public final class GdprManager {
    private GdprManager() {}

    public static boolean consentRequest() {
        HostLog.record("GdprManager.consentRequest");
        return false;
    }

    public static boolean getConsentProcessEnd() {
        HostLog.record("GdprManager.getConsentProcessEnd");
        return true;
    }

    public static boolean getConsentOn() {
        HostLog.record("GdprManager.getConsentOn");
        return false;
    }

    public static void showPrivacyOptions() {
        HostLog.record("GdprManager.showPrivacyOptions");
    }
}
