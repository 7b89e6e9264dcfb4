// One of the phone's Fun Lights regions: the display backlight, the keypad, the side band, the
// call indicator.
package com.motorola.funlight;

public interface Region {
  int getID();

  int getColor();

  int setColor(int color);

  int setColor(byte red, byte green, byte blue);

  int getControl();

  void releaseControl();
}
