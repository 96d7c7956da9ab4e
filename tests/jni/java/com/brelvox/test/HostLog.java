package com.brelvox.test;

import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

/** Every call the library made into the Java host, as "Class.method arg arg ...". */
public final class HostLog {
    private static final List<String> calls = new ArrayList<>();
    private static final List<String[]> texts = new ArrayList<>();
    /** Every host method that ever ran, as "class\tmethod\tsignature" (the table's form); never cleared. */
    private static final Set<String> reached = new LinkedHashSet<>();

    private HostLog() {}

    public static synchronized void record(String call) {
        reached.add(caller());
        calls.add(call);
    }

    /** A call with text arguments, kept whole so the test can compare them exactly. */
    public static synchronized void recordTexts(String call, String... args) {
        reached.add(caller());
        calls.add(call);
        texts.add(args);
    }

    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized String[] lastTexts() {
        return texts.isEmpty() ? null : texts.get(texts.size() - 1);
    }

    public static synchronized Set<String> reached() {
        return new LinkedHashSet<>(reached);
    }

    /** Not a host method: lets the test see what a host method that throws does to the library. */
    public static void fail(String why) {
        throw new IllegalStateException(why);
    }

    public static synchronized void clear() {
        calls.clear();
        texts.clear();
    }

    /** The host method that is recording itself, read from the stack rather than from its text. */
    private static String caller() {
        return StackWalker.getInstance().walk(frames -> frames
            .filter(f -> !f.getClassName().equals(HostLog.class.getName()))
            .findFirst()
            .map(f -> f.getClassName().replace('.', '/') + "\t" + f.getMethodName() + "\t" + f.getDescriptor())
            .orElse("(unknown)"));
    }
}
