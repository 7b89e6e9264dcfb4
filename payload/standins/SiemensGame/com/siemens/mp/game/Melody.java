// A Siemens melody on the Virel: its tone sequence played by an MMAPI player on the tone device.
// One melody plays at a time, as on the phone.
package com.siemens.mp.game;

import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.ToneControl;

public class Melody {
  private static Player playing;

  private final byte[] sequence;
  private final boolean forever;

  Melody(byte[] sequence, boolean forever) {
    this.sequence = sequence;
    this.forever = forever;
  }

  public void play() {
    stop();
    Player player = null;
    try {
      player = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
      player.realize();
      ToneControl tones = (ToneControl) player.getControl("ToneControl");
      if (tones == null) throw new Exception();
      tones.setSequence(sequence);
      if (forever) player.setLoopCount(-1);
      player.start();
      playing = player;
    } catch (Exception e) {
      // no tone device, or a sequence it refuses: silence
      if (player != null) player.close();
    }
  }

  public static void stop() {
    Player player = playing;
    playing = null;
    if (player != null) player.close();
  }
}
