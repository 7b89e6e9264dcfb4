// Samsung's vibrator on the Virel: MIDP vibration of the game's display. MIDP has one strength,
// so the strength asked for plays no part.
package com.samsung.util;

import com.quillmoss.fullscreen.CurrentDisplay;
import javax.microedition.lcdui.Display;

public final class Vibration {
  private Vibration() {}

  public static boolean isSupported() {
    return true;
  }

  // Vibrates for `duration` milliseconds.
  public static void start(int duration, int strength) {
    vibrate(duration < 0 ? 0 : duration);
  }

  public static void stop() {
    vibrate(0);
  }

  private static void vibrate(int duration) {
    Display display = CurrentDisplay.current();
    if (display != null) display.vibrate(duration);
  }
}
