package com.brelvox.test;

import com.brelvox.Torvanel.BridgeProbe;
import com.brelvox.Torvanel.Torvanel;
import com.brelvox.engine.EngineNative;
import java.io.IOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import java.util.stream.Stream;

/**
 * Loads libtorvanel.so into a real JVM and plays its host: drives the engine's entry points,
 * checks every host call by exact class, name, signature and arguments, and calls every
 * exported callback. The library's table of host methods is read through the probe: each row
 * must be a static method of the Java host with exactly its signature, and the library must
 * reach each one. Arguments: the test's variant of the library (with the probe's natives), the
 * asset directory, a scratch directory; or --shipped and the shipped library, which has no
 * probe and only runs a launch and its frames.
 */
public final class JniHostTest {
    private static int passed;
    private static int failed;

    private JniHostTest() {}

    private static void check(boolean ok, String what) {
        if (ok) {
            passed++;
        } else {
            failed++;
            System.out.println("FAILED: " + what);
        }
    }

    private static void checkEquals(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
              what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    /** Runs n frames of a game that goes on: none of them may say that it has ended. */
    private static void frames(int n) {
        int ended = 0;
        for (int i = 0; i < n; i++) {
            if (EngineNative.frame()) ended++;
        }
        checkEquals(0, ended, "frames of a running game that say it has ended");
    }

    /** A finger down and up at a design point (origin bottom left) of the 480 x 800 surface. */
    private static void tapDesign(float x, float y) {
        EngineNative.touch(0, 1, x, 800f - y);
        EngineNative.touch(1, 1, x, 800f - y);
    }

    private static String repeat(String s, int n) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < n; i++) b.append(s);
        return b.toString();
    }

    private static String stateValue(String key) {
        for (String line : BridgeProbe.state().split("\n")) {
            if (line.startsWith(key + "=")) return line.substring(key.length() + 1);
        }
        return null;
    }

    private static void deleteTree(Path dir) throws IOException {
        if (!Files.exists(dir)) return;
        try (Stream<Path> paths = Files.walk(dir)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        }
    }

    /** One bridge text call: the host must get exactly `expected` (one string argument). */
    private static void textCall(String operation, String hostCall, String text, String expected, String what) {
        HostLog.clear();
        check(BridgeProbe.call(operation, new String[] {text}, new int[0]) != null, what + ": operation known");
        checkEquals(List.of(hostCall), HostLog.calls(), what + ": host call");
        String[] got = HostLog.lastTexts();
        checkEquals(expected, got == null ? null : got[0], what + ": text");
    }

    /** The library's table of host methods, each row {class, method, signature, purpose}. */
    private static List<String[]> hostTable() {
        List<String[]> rows = new ArrayList<>();
        for (String line : BridgeProbe.hostMethods().split("\n")) {
            if (line.isEmpty()) continue;
            String[] row = line.split("\t", -1);
            check(row.length == 4, "a row of the table has four fields: " + line);
            if (row.length == 4) rows.add(row);
        }
        check(!rows.isEmpty(), "the library has a table of host methods");
        return rows;
    }

    /** A type as a JNI signature spells it. */
    private static String descriptor(Class<?> type) {
        if (type.isArray()) return "[" + descriptor(type.getComponentType());
        if (type == void.class) return "V";
        if (type == boolean.class) return "Z";
        if (type == byte.class) return "B";
        if (type == char.class) return "C";
        if (type == short.class) return "S";
        if (type == int.class) return "I";
        if (type == long.class) return "J";
        if (type == float.class) return "F";
        if (type == double.class) return "D";
        return "L" + type.getName().replace('.', '/') + ";";
    }

    private static String descriptor(Method m) {
        StringBuilder b = new StringBuilder("(");
        for (Class<?> p : m.getParameterTypes()) b.append(descriptor(p));
        return b.append(')').append(descriptor(m.getReturnType())).toString();
    }

    /**
     * Every row is a static method of its Java host class with exactly the row's signature, and
     * the host classes have no public static method that the table lacks.
     */
    private static void tableMatchesTheJavaHost(List<String[]> rows) {
        Set<String> rowKeys = new LinkedHashSet<>();
        Set<Class<?>> classes = new LinkedHashSet<>();
        for (String[] row : rows) {
            String what = row[0] + "." + row[1] + " " + row[2];
            check(rowKeys.add(row[0] + "\t" + row[1] + "\t" + row[2]), what + ": one row");
            Class<?> cls;
            try {
                cls = Class.forName(row[0].replace('/', '.'));
            } catch (ClassNotFoundException e) {
                check(false, what + ": the Java host has no class " + row[0]);
                continue;
            }
            classes.add(cls);
            Method found = null;
            List<String> sameName = new ArrayList<>();
            for (Method m : cls.getDeclaredMethods()) {
                if (!m.getName().equals(row[1])) continue;
                sameName.add(descriptor(m));
                if (descriptor(m).equals(row[2])) found = m;
            }
            check(found != null, what + ": no method with exactly this signature (the host has " + sameName + ")");
            check(found == null || Modifier.isStatic(found.getModifiers()), what + ": static");
        }
        for (Class<?> cls : classes) {
            for (Method m : cls.getDeclaredMethods()) {
                int mod = m.getModifiers();
                if (!Modifier.isStatic(mod) || !Modifier.isPublic(mod)) continue;
                String key = cls.getName().replace('.', '/') + "\t" + m.getName() + "\t" + descriptor(m);
                check(rowKeys.contains(key), key.replace('\t', ' ') + ": a host method the table lacks");
            }
        }
    }

    /** Each row of the table ran at least once, called by the library's own operations. */
    private static void everyRowReached(List<String[]> rows) {
        Set<String> reached = HostLog.reached();
        for (String[] row : rows) {
            check(reached.contains(row[0] + "\t" + row[1] + "\t" + row[2]),
                  row[0] + "." + row[1] + " " + row[2] + ": never reached by the library (no case calls it)");
        }
    }

    private static void lifecycle(Path writable) throws IOException {
        HostLog.clear();
        // The host may report the language before the engine starts: the launch keeps it.
        new Torvanel().doneLangageCode(2);
        check(!EngineNative.frame(), "a frame before start() says nothing has ended");
        EngineNative.start(writable.toString() + "/");
        EngineNative.resize(480, 800);
        frames(150);  // 2.5 s: past the intro's one second
        Path records = writable.resolve("GameData.plist");
        check(Files.exists(records), "the launch writes GameData.plist");
        if (Files.exists(records)) {
            String xml = new String(Files.readAllBytes(records), StandardCharsets.UTF_8);
            check(xml.contains("<key>SaveKind_GameStartCount</key>") && xml.contains("<string>1</string>"),
                  "the first launch stores the launch count 1");
        }
        EngineNative.touch(0, 1, 240f, 400f);
        EngineNative.touch(2, 1, 241f, 401f);
        EngineNative.touch(1, 1, 241f, 401f);
        frames(2);
        EngineNative.touch(7, 1, 0f, 0f);  // not a touch: ignored
        EngineNative.pause();
        frames(2);
        EngineNative.resume();
        frames(2);
        EngineNative.key(6);  // back
        frames(2);
        // The intro announces itself (122), and at its end 82 then 81: real host calls from frames.
        List<String> calls = HostLog.calls();
        int intro = calls.indexOf("NetworkJNI.doJniMessage 122 0 0");
        check(intro >= 0 && calls.indexOf("NetworkJNI.doJniMessage 82 0 0") > intro
              && calls.indexOf("NetworkJNI.doJniMessage 81 0 0") > calls.indexOf("NetworkJNI.doJniMessage 82 0 0"),
              "the intro's host messages 122, 82, 81 arrive in order: " + calls);
        checkEquals("2", stateValue("language"), "a language reported before start survives the launch");
        passed++;  // came through start, frames, touches, pause, resume and a key
    }

    /**
     * The exit popup's "yes" ends the game, and frame() tells the activity so that it finishes:
     * false while the popup opens and closes, true from the frame that takes the "yes", and true
     * again at every later frame, which does nothing (input after the end goes nowhere).
     */
    private static void exitPopup() {
        // lifecycle() ended with the back key on the main menu, which opened the popup.
        HostLog.clear();
        EngineNative.key(6);  // closes it
        frames(2);
        EngineNative.key(6);  // opens it again
        frames(2);
        tapDesign(389f, 105f);  // "no"
        frames(2);
        EngineNative.key(6);
        frames(2);
        String opened = "NetworkJNI.doJniMessage 80 0 0";
        String closed = "NetworkJNI.doJniMessage 81 0 0";
        checkEquals(List.of(closed, opened, closed, opened), HostLog.calls(),
                    "the back key and the popup's no close and open the exit popup");

        HostLog.clear();
        tapDesign(91f, 105f);  // "yes"
        check(EngineNative.frame(), "the frame that takes the exit popup's yes says the game has ended");
        EngineNative.key(6);
        tapDesign(389f, 105f);
        boolean stillEnded = true;
        for (int i = 0; i < 3; i++) stillEnded &= EngineNative.frame();
        check(stillEnded, "every frame after the end says so again");
        checkEquals(List.of(), HostLog.calls(), "the yes and the frames after it call no host method");
    }

    private static void integerCalls() {
        Object[][] cases = {
            {"JniMessage", new int[] {122, 0}, "NetworkJNI.doJniMessage 122 0 0"},
            {"JniMessage", new int[] {76, 11}, "NetworkJNI.doJniMessage 76 11 0"},
            {"JniGooglePlayMsgInt", new int[] {73, 500}, "NetworkJNI.doJniMessageInt 73 500 0"},
            {"JniGooglePlayMsgInt", new int[] {54, -1}, "NetworkJNI.doJniMessageInt 54 -1 0"},
        };
        for (Object[] c : cases) {
            HostLog.clear();
            BridgeProbe.call((String) c[0], new String[0], (int[]) c[1]);
            checkEquals(List.of((String) c[2]), HostLog.calls(), (String) c[0]);
        }
    }

    private static void textCalls() {
        String ascii127 = repeat("a", 120) + "1234567";
        String ascii128 = ascii127 + "X";
        // 66 Hangul syllables of 3 bytes and "ab": 200 bytes. 127 bytes end inside the 43rd
        // syllable, so 42 whole ones (126 bytes) reach the host.
        String korean200 = repeat("가", 66) + "ab";
        String emoji = "Hi \uD83D\uDE00!";
        // An emoji is 4 bytes: ending exactly at byte 127 it is passed whole; straddling byte 127
        // it is left out entirely, never half a surrogate pair.
        String emojiAt127 = repeat("a", 123) + "\uD83D\uDE00";
        String emojiAcross127 = repeat("a", 125) + "\uD83D\uDE00";
        textCall("setToastMsg", "NetworkJNI.doMsgToast", ascii127, ascii127, "toast of 127 bytes");
        textCall("setToastMsg", "NetworkJNI.doMsgToast", ascii128, ascii127, "toast of 128 bytes");
        textCall("setToastMsg", "NetworkJNI.doMsgToast", korean200, repeat("가", 42), "toast of 200 bytes of Korean");
        textCall("setToastMsg", "NetworkJNI.doMsgToast", emoji, emoji, "toast with an emoji");
        textCall("setToastMsg", "NetworkJNI.doMsgToast", emojiAt127, emojiAt127, "emoji ending at byte 127");
        textCall("setToastMsg", "NetworkJNI.doMsgToast", emojiAcross127, repeat("a", 125), "emoji across byte 127");
        // A text buffer ends at its first NUL, as a C string does.
        textCall("setToastMsg", "NetworkJNI.doMsgToast", "ab\u0000cd", "ab", "toast with a NUL");
        textCall("analytics_ScreenName", "NetworkJNI.doAnalytics_ScreenName", "MAINMENU", "MAINMENU", "screen name");
        textCall("moregameCall", "NetworkJNI.doGameCall", "market://x?id=1", "market://x?id=1", "catalogue call");

        HostLog.clear();
        BridgeProbe.call("analytics_Event", new String[] {"MAINMENU", "SELECT", "SHARED"}, new int[0]);
        checkEquals(List.of("NetworkJNI.doAnalytics_Event"), HostLog.calls(), "analytics event");
        String[] got = HostLog.lastTexts();
        check(got != null && got.length == 3 && got[0].equals("MAINMENU") && got[1].equals("SELECT")
              && got[2].equals("SHARED"), "analytics event: category, action, label in order");
    }

    /** The consent classes' host methods, called the way the agreement and consent screens do. */
    private static void consentCalls() {
        Object[][] cases = {
            {"agm_getDeviceLanguage", new String[0], "en", "AgreeManager.agm_getLanguage"},
            {"agm_getPackageName", new String[0], "com.brelvox.Torvanel", "AgreeManager.agm_getPackage"},
            {"agm_openUrl", new String[] {"https://example.com/terms?lang=한국어"}, "", "AgreeManager.agm_openUrl"},
            // The host answers consentRequest false: the consent scene is due.
            {"checkGdprOn", new String[0], "true", "GdprManager.consentRequest"},
            {"checkGdpr", new String[0], "true", "GdprManager.getConsentProcessEnd"},
            {"getGdprCheckOn", new String[0], "false", "GdprManager.getConsentOn"},
            {"showPrivacyOptions", new String[0], "", "GdprManager.showPrivacyOptions"},
        };
        for (Object[] c : cases) {
            String op = (String) c[0];
            HostLog.clear();
            checkEquals(c[2], BridgeProbe.call(op, (String[]) c[1], new int[0]), op + ": answer");
            checkEquals(List.of((String) c[3]), HostLog.calls(), op + ": host call");
            String[] texts = (String[]) c[1];
            if (texts.length > 0) {
                String[] got = HostLog.lastTexts();
                checkEquals(texts[0], got == null ? null : got[0], op + ": its text");
            }
        }
    }

    /**
     * A host method that is not there, or one that throws, leaves no exception pending: the
     * library goes on calling the host as before (-Xcheck:jni would report a call made with an
     * exception pending).
     */
    private static void missingAndThrowingMethods() {
        String cls = "com/brelvox/Torvanel/NetworkJNI";
        Object[][] cases = {
            {"com/brelvox/Torvanel/NoSuchClass", "doMsgToast", "(Ljava/lang/String;)V", "false"},
            {cls, "doNoSuchMethod", "(Ljava/lang/String;)V", "false"},
            {cls, "doJniMessage", "(Ljava/lang/String;)V", "false"},  // right name, wrong signature
            {cls, "doMsgToast", "(I)V", "false"},  // arguments that do not fit the signature
            {"com/brelvox/test/HostLog", "fail", "(Ljava/lang/String;)V", "true"},  // found; it throws
        };
        String missing = "";
        for (Object[] c : cases) {
            String what = c[0] + "." + c[1] + " " + c[2];
            HostLog.clear();
            String[] texts = {(String) c[0], (String) c[1], (String) c[2], "x"};
            checkEquals(c[3], BridgeProbe.call("callStaticVoid", texts, new int[0]), what + ": found");
            BridgeProbe.call("JniMessage", new String[0], new int[] {81, 0});
            checkEquals(List.of("NetworkJNI.doJniMessage 81 0 0"), HostLog.calls(), what + ": the next call works");
            if (c[3].equals("false")) missing += what + "\n";
        }
        checkEquals(missing, BridgeProbe.missingHostMethods(), "the methods not found are listed");
    }

    private static void callbacks() {
        Torvanel activity = new Torvanel();
        activity.doneLangageCode(1);
        activity.doneCountryCode(82);
        activity.doneNowVer(17);
        activity.doneVerCode("1.0.3");
        activity.doneGooPlayEnemyName("Rival");
        activity.doneGooPlayEnemyName("상대 \uD83D\uDE00");  // replaces the first name
        activity.doneGooPlayEnemyNation("kr");
        activity.doneGooPlayNation("jp");
        activity.doneGooPlayEnemyPoint(1234);
        BridgeProbe.recordOnlineMessages();
        activity.doneGooPlayMessage(new byte[] {99, 0, (byte) 200});
        activity.doneGooPlayMessage(new byte[0]);
        // A null from the host is no message and no text: nothing changes.
        activity.doneGooPlayMessage(null);
        activity.doneGooPlayEnemyName(null);
        activity.doneGooPlayEnemyNation(null);
        activity.doneGooPlayNation(null);
        activity.doneVerCode(null);

        checkEquals("1", stateValue("language"), "doneLangageCode");
        checkEquals("82", stateValue("country"), "doneCountryCode");
        checkEquals("17", stateValue("nowVersion"), "doneNowVer");
        checkEquals("1.0.3", stateValue("version"), "doneVerCode");
        checkEquals("상대 \uD83D\uDE00", stateValue("enemyName"), "doneGooPlayEnemyName");
        checkEquals("kr", stateValue("enemyNation"), "doneGooPlayEnemyNation");
        checkEquals("jp", stateValue("meNation"), "doneGooPlayNation");
        checkEquals("1234", stateValue("enemyPoint"), "doneGooPlayEnemyPoint");
        checkEquals("[99 0 200][]", stateValue("online"), "doneGooPlayMessage");
    }

    /** The launch count the record file holds, -1 when it holds none. */
    private static int launchCount(Path writable) throws IOException {
        Path records = writable.resolve("GameData.plist");
        if (!Files.exists(records)) return -1;
        String xml = new String(Files.readAllBytes(records), StandardCharsets.UTF_8);
        int key = xml.indexOf("<key>SaveKind_GameStartCount</key>");
        if (key < 0) return -1;
        int open = xml.indexOf("<string>", key), close = xml.indexOf("</string>", key);
        if (open < 0 || close < open) return -1;
        return Integer.parseInt(xml.substring(open + "<string>".length(), close).trim());
    }

    /**
     * An activity finishes and starts again, twice: each start is a new run of the library on the
     * same records, and each stop ends it with objects still waiting in its release pool. A third
     * run is left going for the process's end.
     */
    private static void stopAndStartAgain(Path writable, String assets) throws IOException {
        int before = launchCount(writable);
        for (int run = 0; run < 3; ++run) {
            EngineNative.setAssetPath(assets);
            EngineNative.start(writable.toString() + "/");
            EngineNative.resize(480, 800);
            frames(90);  // 1.5 s: past the intro
            EngineNative.key(6);  // the back key on the menu opens the exit popup
            frames(2);
            int launches = launchCount(writable);
            checkEquals(before + 1, launches, "run " + run + " counts its launch on the same records");
            before = launches;
            check(BridgeProbe.leaveInReleasePool(3) >= 3, "run " + run + " has objects waiting in its pool");
            if (run < 2) EngineNative.stop();
        }
    }

    /**
     * The shipped library, which has only its own entry points: two runs of a launch and the
     * intro's frames to the main menu, each counting its launch on the same records.
     */
    private static void shipped(Path writable, String assets) throws IOException {
        int before = Math.max(0, launchCount(writable));  // no records yet: no launch counted
        for (int run = 0; run < 2; ++run) {
            EngineNative.setAssetPath(assets);
            EngineNative.start(writable.toString() + "/");
            EngineNative.resize(480, 800);
            frames(90);  // 1.5 s: past the intro
            int launches = launchCount(writable);
            checkEquals(before + 1, launches, "run " + run + " counts its launch");
            before = launches;
            EngineNative.stop();
        }
    }

    public static void main(String[] args) throws IOException {
        final boolean shippedOnly = args.length == 4 && args[0].equals("--shipped");
        if (args.length != 3 && !shippedOnly) {
            System.out.println("usage: JniHostTest TEST_LIBRARY ASSET_DIR SCRATCH_DIR");
            System.out.println("       JniHostTest --shipped LIBRARY ASSET_DIR SCRATCH_DIR");
            System.exit(2);
        }
        if (shippedOnly) args = new String[] {args[1], args[2], args[3]};
        Path writable = Paths.get(args[2]).toAbsolutePath();
        deleteTree(writable);
        Files.createDirectories(writable);

        System.load(Paths.get(args[0]).toAbsolutePath().toString());
        if (shippedOnly) {
            shipped(writable, args[1] + "/");
            System.out.println(passed + " passed, " + failed + " failed");
            System.exit(failed == 0 ? 0 : 1);
        }
        BridgeProbe.watchHostCalls();
        EngineNative.setAssetPath(args[1] + "/");
        List<String[]> table = hostTable();
        tableMatchesTheJavaHost(table);
        lifecycle(writable);
        exitPopup();
        integerCalls();
        textCalls();
        consentCalls();
        callbacks();

        // Every host method the library looked up, at any point, was there with its signature.
        checkEquals("", BridgeProbe.missingHostMethods(), "host methods not found");
        everyRowReached(table);
        missingAndThrowingMethods();
        EngineNative.stop();
        stopAndStartAgain(writable, args[1] + "/");

        System.out.println(passed + " passed, " + failed + " failed");
        // The library still runs, with objects waiting in its release pool: the process ends
        // anyway, as an activity's may, and must end cleanly.
        System.exit(failed == 0 ? 0 : 1);
    }
}
