// Motorola's vibrator on the Virel: MIDP vibration of the game's display. MIDP vibrates steadily,
// so a periodic vibration is one steady vibration as long, and the tone plays no part.
package com.motorola.multimedia;

import com.quillmoss.fullscreen.CurrentDisplay;
import javax.microedition.lcdui.Display;

public class Vibrator {
  // How long "on" lasts: until the game turns it off, as far as MIDP allows.
  private static final int ON_MILLIS = 0x7FFFFFFF;

  private Vibrator() {}

  // Vibrates for `duration` milliseconds.
  public static void vibrateFor(int duration) {
    vibrate(duration < 0 ? 0 : duration);
  }

  public static void vibratePeriodicaly(int duration) {
    vibrateFor(duration);
  }

  public static void vibratePeriodicaly(int duration, int period) {
    vibrateFor(duration);
  }

  public static void vibrateOn() {
    vibrate(ON_MILLIS);
  }

  public static void vibrateOff() {
    vibrate(0);
  }

  public static void setVibrateTone(int tone) {}

  private static void vibrate(int duration) {
    Display display = CurrentDisplay.current();
    if (display != null) display.vibrate(duration);
  }
}
