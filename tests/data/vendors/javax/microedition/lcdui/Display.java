// A stand-in for the MIDP display that records vibration and backlight requests.
package javax.microedition.lcdui;

import javax.microedition.midlet.MIDlet;
import record.Log;

public class Display {
  private static final Display display = new Display();

  private Display() {}

  public static Display getDisplay(MIDlet m) {
    return display;
  }

  public boolean vibrate(int duration) {
    Log.line("Display.vibrate " + duration);
    return true;
  }

  public boolean flashBacklight(int duration) {
    Log.line("Display.flashBacklight " + duration);
    return true;
  }
}
