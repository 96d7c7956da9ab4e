package com.brelvox.util;

import com.brelvox.test.HostLog;

/** The host side of the terms agreement. */
public final class AgreeManager {
    private AgreeManager() {}

    public static String agm_getLanguage() {
        HostLog.record("AgreeManager.agm_getLanguage");
        return "en";
    }

    public static String agm_getPackage() {
        HostLog.record("AgreeManager.agm_getPackage");
        return "com.brelvox.Torvanel";
    }

    public static void agm_openUrl(String url) {
        HostLog.recordTexts("AgreeManager.agm_openUrl", url);
    }
}
