// Samsung's display light on the Virel: the MIDP backlight of the game's display.
package com.samsung.util;

import com.quillmoss.fullscreen.CurrentDisplay;
import javax.microedition.lcdui.Display;

public final class LCDLight {
  private LCDLight() {}

  public static boolean isSupported() {
    return true;
  }

  // Lights the display for `duration` milliseconds.
  public static void on(int duration) {
    flash(duration < 0 ? 0 : duration);
  }

  public static void off() {
    flash(0);
  }

  private static void flash(int duration) {
    Display display = CurrentDisplay.current();
    if (display != null) display.flashBacklight(duration);
  }
}
