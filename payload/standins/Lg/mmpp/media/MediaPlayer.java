// LG's media player on the Virel: an MMAPI player on the clip, from a JAR resource, a locator or
// bytes. The format comes from the resource's name or the data's first bytes; a clip MMAPI
// cannot play is silent, as on an LG phone without that format.
package mmpp.media;

import java.io.ByteArrayInputStream;
import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.VolumeControl;

public class MediaPlayer {
  private Player player;  // null without a clip MMAPI accepted
  private boolean loop;
  private int volume = 5;  // 0 to 5
  private boolean paused;

  public MediaPlayer() {}

  // A resource of the game's JAR ("/snd/a.mid") or an MMAPI locator ("http://...").
  public void setMediaLocation(String location) {
    release();
    try {
      if (location.indexOf("://") >= 0) {
        player = Manager.createPlayer(location);
      } else {
        String name = location.charAt(0) == '/' ? location : "/".concat(location);
        InputStream in = getClass().getResourceAsStream(name);
        if (in != null) player = Manager.createPlayer(in, MediaType.ofName(name));
      }
    } catch (Exception e) {
      // No clip: the player stays silent.
    }
  }

  public void setMediaSource(byte[] buffer, int offset, int length) {
    release();
    try {
      player = Manager.createPlayer(new ByteArrayInputStream(buffer, offset, length),
          MediaType.ofData(buffer, offset, length));
    } catch (Exception e) {
      // No clip: the player stays silent.
    }
  }

  // Plays the clip from the start, once or, with the playback loop set, until stopped.
  public void start() {
    if (player == null) return;
    paused = false;
    try {
      if (player.getState() == Player.STARTED) player.stop();
      player.realize();
      try {
        player.setMediaTime(0);
      } catch (Exception e) {
        // A clip that cannot seek starts where it is.
      }
      player.setLoopCount(loop ? -1 : 1);
      applyVolume();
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

  public void setVolumeLevel(int level) {
    volume = level < 0 ? 0 : level > 5 ? 5 : level;
    if (player != null) applyVolume();
  }

  public int getVolumeLevel() {
    return volume;
  }

  public void setPlayBackLoop(boolean loop) {
    this.loop = loop;
  }

  private void applyVolume() {
    try {
      VolumeControl control =
          (VolumeControl) player.getControl("javax.microedition.media.control.VolumeControl");
      if (control != null) control.setLevel(volume * 20);
    } catch (Exception e) {
      // An unrealized or closed player keeps its volume.
    }
  }

  private void halt() {
    try {
      if (player != null) player.stop();
    } catch (Exception e) {
      // Stopped or closed already.
    }
  }

  // The previous clip's player goes before the next one comes.
  private void release() {
    paused = false;
    if (player != null) player.close();
    player = null;
  }
}
