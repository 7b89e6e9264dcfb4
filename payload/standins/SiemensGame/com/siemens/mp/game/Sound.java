// Siemens tones on the Virel: a frequency in hertz becomes the nearest MMAPI note.
package com.siemens.mp.game;

import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;

public class Sound {
  public Sound() {}

  public static void playTone(int freq, int time) {
    if (freq <= 0 || time <= 0) return;  // a pause: nothing to play
    try {
      Manager.playTone(note(freq), time, 100);
    } catch (MediaException e) {
      // no tone device: silence, as on a phone with the sound off
    }
  }

  // The MIDI note nearest to freq (A4 = 440 Hz = note 69), in micro-hertz steps of a semitone
  // (2^(1/12) = 1.059463), rounding at the quarter tone (2^(1/24) = 1.029302).
  static int note(int freq) {
    long f = freq * 1000000L;
    long a = 440000000L;
    int n = 69;
    while (n < 127 && f >= a * 1029302L / 1000000L) {
      a = a * 1059463L / 1000000L;
      n++;
    }
    while (n > 0 && f * 1029302L / 1000000L < a) {
      a = a * 1000000L / 1059463L;
      n--;
    }
    return n;
  }
}
