// Siemens calls on the Virel: a call is placed through the game's MIDlet (platformRequest), which
// the stand-ins cannot reach, so no call is made; the game goes on as after a call the user
// declined to place.
package com.siemens.mp.gsm;

public class Call {
  public Call() {}

  public static void start(String number) {}
}
