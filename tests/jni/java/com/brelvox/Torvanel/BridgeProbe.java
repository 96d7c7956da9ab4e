package com.brelvox.Torvanel;

/** Reads the library's bridge and makes its outgoing calls. */
public final class BridgeProbe {
    private BridgeProbe() {}

    /** "key=value" lines: language, country, nowVersion, version, enemyName, ... */
    public static native String state();
    public static native void recordOnlineMessages();
    public static native boolean call(String operation, String[] texts, int[] ints);
}
