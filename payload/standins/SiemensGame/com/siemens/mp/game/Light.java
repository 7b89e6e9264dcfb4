// Siemens backlight control on the Virel: the display's backlight, through MIDP.
package com.siemens.mp.game;

import com.quillmoss.fullscreen.CurrentDisplay;
import javax.microedition.lcdui.Display;

public class Light {
  public Light() {}

  // On until switched off: the longest flash MIDP can be asked for.
  public static void setLightOn() {
    light(0x7fffffff);
  }

  // A flash of no length puts the backlight back to what the phone's settings say.
  public static void setLightOff() {
    light(0);
  }

  private static void light(int duration) {
    Display display = CurrentDisplay.current();
    if (display != null) display.flashBacklight(duration);
  }
}
