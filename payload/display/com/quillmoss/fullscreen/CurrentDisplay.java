// The display of the game's MIDlet, for the stand-ins of phone makers' APIs, which light and
// shake the phone through it. As a game is adapted, its calls of Display.getDisplay come here;
// until it has asked for its display there is none, and the stand-ins do nothing.
package com.quillmoss.fullscreen;

import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

public final class CurrentDisplay {
  private static Display current;

  private CurrentDisplay() {}

  // Display.getDisplay, remembering the answer.
  public static Display getDisplay(MIDlet midlet) {
    Display display = Display.getDisplay(midlet);
    current = display;
    return display;
  }

  // The display the game asked for last, or null.
  public static Display current() {
    return current;
  }
}
