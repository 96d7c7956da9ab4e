package com.brelvox.Torvanel;

/**
 * The test's probe (built into the test's variant of the library): reads the library's bridge and
 * makes its host calls.
 */
public final class BridgeProbe {
    private BridgeProbe() {}

    /** From now on notes every host call that finds no method (see missingHostMethods). */
    public static native void watchHostCalls();
    /** "key=value" lines: language, country, nowVersion, version, enemyName, ... */
    public static native String state();
    public static native void recordOnlineMessages();
    /**
     * Makes one of the library's host calls; answers what the library got back ("" for a void
     * call, "true"/"false", or the text), null for an unknown operation.
     */
    public static native String call(String operation, String[] texts, int[] ints);
    /** The library's table of host methods: one row a line, "class\tmethod\tsignature\tpurpose". */
    public static native String hostMethods();
    /** Host methods the library looked for and did not find, one "class.method signature" a line. */
    public static native String missingHostMethods();
    /** Hands `count` new nodes to the library's release pool; answers how many objects wait there. */
    public static native int leaveInReleasePool(int count);
}
