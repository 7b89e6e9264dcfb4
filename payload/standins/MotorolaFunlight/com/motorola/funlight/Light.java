// A Fun Lights region; only the display's shows, through the backlight.
package com.motorola.funlight;

import com.quillmoss.fullscreen.CurrentDisplay;
import javax.microedition.lcdui.Display;

final class Light implements Region {
  // How long "on" lasts: until the game puts the light out, as far as MIDP allows.
  private static final int ON_MILLIS = 0x7FFFFFFF;

  private final int id;
  private int color;

  Light(int id) {
    this.id = id;
  }

  static int rgb(byte red, byte green, byte blue) {
    return (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
  }

  public int getID() {
    return id;
  }

  public int getColor() {
    return color;
  }

  // The display region knows only white and off.
  public int setColor(int color) {
    color &= 0xFFFFFF;
    if (id == FunLight.DISPLAY) {
      color = color == 0 ? FunLight.OFF : FunLight.WHITE;
      Display display = CurrentDisplay.current();
      if (display != null) display.flashBacklight(color == 0 ? 0 : ON_MILLIS);
    }
    this.color = color;
    return FunLight.SUCCESS;
  }

  public int setColor(byte red, byte green, byte blue) {
    return setColor(rgb(red, green, blue));
  }

  // The game always has the lights.
  public int getControl() {
    return FunLight.SUCCESS;
  }

  public void releaseControl() {}
}
