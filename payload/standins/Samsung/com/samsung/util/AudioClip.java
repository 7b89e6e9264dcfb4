// Samsung's sound clips on the Virel: an MMAPI player on the clip's data. A clip the Virel cannot
// play is silent, as on a Samsung phone without that format.
package com.samsung.util;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.VolumeControl;

public class AudioClip {
  public static final int TYPE_MMF = 1;
  public static final int TYPE_MP3 = 2;
  public static final int TYPE_MIDI = 3;

  private final Player player;  // null for a clip MMAPI refused
  private boolean paused;

  public AudioClip(int type, byte[] audioData, int audioOffset, int audioLength) {
    Player p = null;
    try {
      p = Manager.createPlayer(
          new ByteArrayInputStream(audioData, audioOffset, audioLength), contentType(type));
    } catch (Exception e) {
      // Not a clip MMAPI plays.
    }
    player = p;
  }

  // The clip in the resource `filename` of the game's JAR.
  public AudioClip(int type, String filename) throws IOException {
    String name =
        filename.length() > 0 && filename.charAt(0) == '/' ? filename : "/".concat(filename);
    InputStream in = getClass().getResourceAsStream(name);
    if (in == null) throw new IOException(filename);
    Player p = null;
    try {
      p = Manager.createPlayer(in, contentType(type));
    } catch (Exception e) {
      // Not a clip MMAPI plays.
    }
    player = p;
  }

  public static boolean isSupported() {
    return true;
  }

  // Plays from the start `loop` times (0: until stopped) at `volume` 0 to 5.
  public void play(int loop, int volume) {
    if (player == null) return;
    paused = false;
    try {
      if (player.getState() == Player.STARTED) player.stop();
      player.realize();
      rewind();
      player.setLoopCount(loop <= 0 ? -1 : loop);
      VolumeControl control =
          (VolumeControl) player.getControl("javax.microedition.media.control.VolumeControl");
      if (control != null) control.setLevel(volume < 0 ? 0 : volume > 5 ? 100 : volume * 20);
      player.start();
    } catch (Exception e) {
      // The clip stays silent.
    }
  }

  public void stop() {
    paused = false;
    halt();
  }

  public void pause() {
    if (player != null && player.getState() == Player.STARTED) paused = true;
    halt();
  }

  // Continues a paused clip where it stopped.
  public void resume() {
    if (!paused) return;
    paused = false;
    try {
      player.start();
    } catch (Exception e) {
      // The clip stays silent.
    }
  }

  private void halt() {
    try {
      if (player != null) player.stop();
    } catch (Exception e) {
      // Stopped or closed already.
    }
  }

  private void rewind() {
    try {
      player.setMediaTime(0);
    } catch (Exception e) {
      // A clip that cannot seek starts where it is.
    }
  }

  private static String contentType(int type) {
    switch (type) {
      case TYPE_MMF:
        return "application/vnd.smaf";
      case TYPE_MP3:
        return "audio/mpeg";
      case TYPE_MIDI:
        return "audio/midi";
      default:
        return null;  // MMAPI tells the format from the data
    }
  }
}
