// A recording MMAPI player: each call, and the events a player sends its listeners (started on
// start, volumeChanged with the volume control on setLevel).
package javax.microedition.media;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.microedition.media.control.ToneControl;
import javax.microedition.media.control.VolumeControl;
import record.Log;

final class RecordingPlayer implements Player {
  private final String name = Log.name("player");
  private final List<PlayerListener> listeners = new ArrayList<>();
  private final VolumeControl volume = new VolumeControl() {
    public int setLevel(int level) {
      record("volume.setLevel " + level);
      send("volumeChanged", this);
      return level;
    }
  };
  private final ToneControl tones = new ToneControl() {
    public void setSequence(byte[] sequence) {
      record("tones.setSequence " + Arrays.toString(sequence));
    }
  };

  RecordingPlayer(String how) {
    Log.line(how + " -> " + name);
  }

  private void record(String call) {
    Log.line(name + "." + call);
  }

  private void send(String event, Object data) {
    for (PlayerListener listener : new ArrayList<>(listeners)) listener.playerUpdate(this, event, data);
  }

  public void realize() {
    record("realize");
  }

  public void prefetch() {
    record("prefetch");
  }

  public void start() {
    record("start");
    send("started", 0L);
  }

  public void stop() {
    record("stop");
  }

  public void close() {
    record("close");
  }

  public void setLoopCount(int count) {
    record("setLoopCount " + count);
  }

  public void addPlayerListener(PlayerListener listener) {
    listeners.add(listener);
  }

  public void removePlayerListener(PlayerListener listener) {
    listeners.remove(listener);
  }

  public Control getControl(String type) {
    record("getControl " + type);
    return type.equals("VolumeControl") ? volume : type.equals("ToneControl") ? tones : null;
  }

  public Control[] getControls() {
    return new Control[] {volume, tones};
  }
}
