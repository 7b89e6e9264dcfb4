// Siemens vibration on the Virel: the display's vibrator, through MIDP.
package com.siemens.mp.game;

import com.quillmoss.fullscreen.CurrentDisplay;
import javax.microedition.lcdui.Display;

public class Vibrator {
  public Vibrator() {}

  // Until stopVibrator: the longest vibration MIDP can be asked for.
  public static void startVibrator() {
    vibrate(0x7fffffff);
  }

  public static void stopVibrator() {
    vibrate(0);
  }

  public static void triggerVibrator(int duration) {
    if (duration > 0) vibrate(duration);
  }

  private static void vibrate(int duration) {
    Display display = CurrentDisplay.current();
    if (display != null) display.vibrate(duration);
  }
}
