// A player that keeps the MMAPI states, refuses what MMAPI refuses in each, and records the
// calls that change what is heard.
package javax.microedition.media;

import javax.microedition.media.control.VolumeControl;
import record.Log;

class RecordingPlayer implements Player, VolumeControl {
  private final String name;
  private int state = UNREALIZED;

  RecordingPlayer(String name) {
    this.name = name;
  }

  private void log(String call) {
    Log.line(name + "." + call);
  }

  private void open() {
    if (state == CLOSED) throw new IllegalStateException("closed");
  }

  public void realize() {
    open();
    if (state == UNREALIZED) state = REALIZED;
  }

  public void prefetch() {
    realize();
    if (state == REALIZED) state = PREFETCHED;
  }

  public void start() {
    prefetch();
    if (state != STARTED) log("start");
    state = STARTED;
  }

  public void stop() {
    open();
    if (state == STARTED) log("stop");
    if (state == STARTED) state = PREFETCHED;
  }

  public void deallocate() {
    open();
    state = REALIZED;
  }

  public void close() {
    log("close");
    state = CLOSED;
  }

  public void setLoopCount(int count) {
    open();
    if (state == STARTED) throw new IllegalStateException("started");
    if (count == 0) throw new IllegalArgumentException("0");
    log("setLoopCount " + count);
  }

  public long setMediaTime(long now) {
    open();
    if (state == UNREALIZED) throw new IllegalStateException("unrealized");
    log("setMediaTime " + now);
    return now;
  }

  public int getState() {
    return state;
  }

  public Control getControl(String type) {
    open();
    if (state == UNREALIZED) throw new IllegalStateException("unrealized");
    return type.equals("javax.microedition.media.control.VolumeControl")
        || type.equals("VolumeControl") ? this : null;
  }

  public Control[] getControls() {
    return new Control[] {getControl("VolumeControl")};
  }

  public int setLevel(int level) {
    log("setLevel " + level);
    return level;
  }

  public int getLevel() {
    return 0;
  }

  public void setMute(boolean mute) {}

  public boolean isMuted() {
    return false;
  }
}
