package com.brelvox.Torvanel;

/** The activity: declares the callbacks the library exports. */
public class Torvanel {
    public native void doneGooPlayMessage(byte[] data);
    public native void doneCountryCode(int value);
    public native void doneLangageCode(int value);
    public native void doneNowVer(int value);
    public native void doneGooPlayEnemyPoint(int value);
    public native void doneGooPlayEnemyName(String text);
    public native void doneGooPlayEnemyNation(String text);
    public native void doneGooPlayNation(String text);
    public native void doneVerCode(String text);
}
