package com.brelvox.engine;

/** The engine's entry points, as the phone's activity calls them. */
public final class EngineNative {
    private EngineNative() {}

    public static native void setAssetPath(String dir);
    public static native void start(String writableDir);
    /** One frame; true once the game has ended (finish the activity), and at every later frame. */
    public static native boolean frame();
    public static native void resize(int width, int height);
    /** action: 0 down, 1 up, 2 move, 3 cancel; window pixels, origin top left. */
    public static native void touch(int action, int id, float x, float y);
    public static native void key(int code);
    public static native void pause();
    public static native void resume();
    public static native void stop();
}
