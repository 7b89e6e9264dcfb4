// Motorola's Fun Lights on the Virel. The display region is the MIDP backlight of the game's
// display: any colour but black lights it, black puts it out. The Virel has no other coloured
// lights; their regions keep the colour they are given and show nothing.
package com.motorola.funlight;

public class FunLight {
  public static final int BLANK = 0;
  public static final int DISPLAY = 1;
  public static final int KEYPAD = 2;
  public static final int SIDEBAND = 3;
  public static final int CALL_INDICATOR = 4;

  public static final int SUCCESS = 0;
  public static final int QUEUED = 1;
  public static final int IGNORED = 2;

  public static final int BLACK = 0x000000;
  public static final int OFF = 0x000000;
  public static final int WHITE = 0xFFFFFF;
  public static final int ON = 0xFFFFFF;
  public static final int RED = 0xFF0000;
  public static final int GREEN = 0x00FF00;
  public static final int BLUE = 0x0000FF;
  public static final int YELLOW = 0xFFFF00;
  public static final int CYAN = 0x00FFFF;
  public static final int MAGENTA = 0xFF00FF;

  private static final Region[] regions = {
      new Light(DISPLAY), new Light(KEYPAD), new Light(SIDEBAND), new Light(CALL_INDICATOR)};

  private FunLight() {}

  // The region of that ID, or null for an ID the phone lacks.
  public static Region getRegion(int id) {
    if (id < DISPLAY || id > CALL_INDICATOR) return null;
    return regions[id - DISPLAY];
  }

  // A fresh array each time, since callers may change it.
  public static Region[] getRegions() {
    Region[] copy = new Region[regions.length];
    for (int i = 0; i < copy.length; i++) copy[i] = regions[i];
    return copy;
  }

  public static int[] getRegionsIDs() {
    int[] ids = new int[regions.length];
    for (int i = 0; i < ids.length; i++) ids[i] = regions[i].getID();
    return ids;
  }

  // Sets every region to the colour.
  public static int setColor(int color) {
    for (int i = 0; i < regions.length; i++) regions[i].setColor(color);
    return SUCCESS;
  }

  public static int setColor(byte red, byte green, byte blue) {
    return setColor(Light.rgb(red, green, blue));
  }
}
