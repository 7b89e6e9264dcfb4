// A recording display: the backlight and vibrator requests it gets.
package javax.microedition.lcdui;

import javax.microedition.midlet.MIDlet;
import record.Log;

public class Display {
  private static final Display display = new Display();

  public static Display getDisplay(MIDlet m) {
    return display;
  }

  public boolean vibrate(int duration) {
    Log.line("display.vibrate " + duration);
    return true;
  }

  public boolean flashBacklight(int duration) {
    Log.line("display.flashBacklight " + duration);
    return true;
  }
}
