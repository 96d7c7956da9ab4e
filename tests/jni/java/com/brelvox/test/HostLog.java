package com.brelvox.test;

import java.util.ArrayList;
import java.util.List;

/** Every call the library made into the Java host, as "Class.method arg arg ...". */
public final class HostLog {
    private static final List<String> calls = new ArrayList<>();
    private static final List<String[]> texts = new ArrayList<>();

    private HostLog() {}

    public static synchronized void record(String call) {
        calls.add(call);
    }

    /** A call with text arguments, kept whole so the test can compare them exactly. */
    public static synchronized void recordTexts(String call, String... args) {
        calls.add(call);
        texts.add(args);
    }

    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized String[] lastTexts() {
        return texts.isEmpty() ? null : texts.get(texts.size() - 1);
    }

    /** Not a host method: lets the test see what a host method that throws does to the library. */
    public static void fail(String why) {
        throw new IllegalStateException(why);
    }

    public static synchronized void clear() {
        calls.clear();
        texts.clear();
    }
}
