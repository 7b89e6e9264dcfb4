// Nokia's virtual keyboard on the Virel, which has keys and no virtual keyboard: it is never
// shown, takes no room, and the calls that would arrange it have no effect.
package com.nokia.mid.ui;

public class VirtualKeyboard {
  private VirtualKeyboard() {}

  public static void hideOpenKeypadCommand(boolean hide) {}

  public static void suppressSizeChanged(boolean suppress) {}

  public static void setVisibilityListener(KeyboardVisibilityListener listener) {}

  public static boolean isVisible() {
    return false;
  }

  public static int getXPosition() {
    return 0;
  }

  public static int getYPosition() {
    return 0;
  }

  public static int getWidth() {
    return 0;
  }

  public static int getHeight() {
    return 0;
  }
}
