// Motorola's backlight control on the Virel: the MIDP backlight of the game's display.
package com.motorola.multimedia;

import com.quillmoss.fullscreen.CurrentDisplay;
import javax.microedition.lcdui.Display;

public class Lighting {
  // How long "on" lasts: until the game turns it off, as far as MIDP allows.
  private static final int ON_MILLIS = 0x7FFFFFFF;

  private Lighting() {}

  public static void backlightOn() {
    flash(ON_MILLIS);
  }

  public static void backlightOff() {
    flash(0);
  }

  private static void flash(int duration) {
    Display display = CurrentDisplay.current();
    if (display != null) display.flashBacklight(duration);
  }
}
