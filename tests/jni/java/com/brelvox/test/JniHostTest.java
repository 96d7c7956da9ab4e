package com.brelvox.test;

import com.brelvox.Torvanel.BridgeProbe;
import com.brelvox.Torvanel.Torvanel;
import com.brelvox.engine.EngineNative;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * Loads libtorvanel.so into a real JVM and plays its host: drives the engine's entry points,
 * checks every host call by exact class, name, signature and arguments, and calls every
 * exported callback. Arguments: the library, the asset directory, a scratch directory.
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

    private static void frames(int n) {
        for (int i = 0; i < n; i++) EngineNative.frame();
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
        check(BridgeProbe.call(operation, new String[] {text}, new int[0]), what + ": operation known");
        checkEquals(List.of(hostCall), HostLog.calls(), what + ": host call");
        String[] got = HostLog.lastTexts();
        checkEquals(expected, got == null ? null : got[0], what + ": text");
    }

    private static void lifecycle(Path writable) throws IOException {
        HostLog.clear();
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
        passed++;  // came through start, frames, touches, pause, resume and a key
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
        textCall("setToastMsg", "NetworkJNI.doMsgToast", ascii127, ascii127, "toast of 127 bytes");
        textCall("setToastMsg", "NetworkJNI.doMsgToast", ascii128, ascii127, "toast of 128 bytes");
        textCall("setToastMsg", "NetworkJNI.doMsgToast", korean200, repeat("가", 42), "toast of 200 bytes of Korean");
        textCall("setToastMsg", "NetworkJNI.doMsgToast", emoji, emoji, "toast with an emoji");
        textCall("analytics_ScreenName", "NetworkJNI.doAnalytics_ScreenName", "MAINMENU", "MAINMENU", "screen name");
        textCall("moregameCall", "NetworkJNI.doGameCall", "market://x?id=1", "market://x?id=1", "catalogue call");

        HostLog.clear();
        BridgeProbe.call("analytics_Event", new String[] {"MAINMENU", "SELECT", "SHARED"}, new int[0]);
        checkEquals(List.of("NetworkJNI.doAnalytics_Event"), HostLog.calls(), "analytics event");
        String[] got = HostLog.lastTexts();
        check(got != null && got.length == 3 && got[0].equals("MAINMENU") && got[1].equals("SELECT")
              && got[2].equals("SHARED"), "analytics event: category, action, label in order");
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

    public static void main(String[] args) throws IOException {
        if (args.length != 3) {
            System.out.println("usage: JniHostTest LIBRARY ASSET_DIR SCRATCH_DIR");
            System.exit(2);
        }
        Path writable = Paths.get(args[2]).toAbsolutePath();
        deleteTree(writable);
        Files.createDirectories(writable);

        System.load(Paths.get(args[0]).toAbsolutePath().toString());
        EngineNative.setAssetPath(args[1] + "/");
        lifecycle(writable);
        integerCalls();
        textCalls();
        callbacks();

        // Every host method the library looked up, at any point, was there with its signature.
        checkEquals("", EngineNative.missingHostMethods(), "host methods not found");
        EngineNative.stop();

        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
