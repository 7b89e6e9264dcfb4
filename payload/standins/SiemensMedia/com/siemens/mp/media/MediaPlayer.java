// A Siemens player: an MMAPI player, its controls and events handed on with Siemens types.
package com.siemens.mp.media;

import java.util.Hashtable;
import javax.microedition.media.control.ToneControl;
import javax.microedition.media.control.VolumeControl;

final class MediaPlayer implements Player {
  private final javax.microedition.media.Player peer;
  private final Hashtable listeners = new Hashtable();  // Siemens listener -> its Events
  private javax.microedition.media.Control lastControl;
  private Control lastWrapper;

  MediaPlayer(javax.microedition.media.Player peer) {
    this.peer = peer;
  }

  static MediaException failure(javax.microedition.media.MediaException e) {
    return new MediaException(e.getMessage());
  }

  public void realize() throws MediaException {
    try {
      peer.realize();
    } catch (javax.microedition.media.MediaException e) {
      throw failure(e);
    }
  }

  public void prefetch() throws MediaException {
    try {
      peer.prefetch();
    } catch (javax.microedition.media.MediaException e) {
      throw failure(e);
    }
  }

  public void start() throws MediaException {
    try {
      peer.start();
    } catch (javax.microedition.media.MediaException e) {
      throw failure(e);
    }
  }

  public void stop() throws MediaException {
    try {
      peer.stop();
    } catch (javax.microedition.media.MediaException e) {
      throw failure(e);
    }
  }

  public long setMediaTime(long now) throws MediaException {
    try {
      return peer.setMediaTime(now);
    } catch (javax.microedition.media.MediaException e) {
      throw failure(e);
    }
  }

  public void deallocate() {
    peer.deallocate();
  }

  public void close() {
    peer.close();
  }

  public long getMediaTime() {
    return peer.getMediaTime();
  }

  public int getState() {
    return peer.getState();
  }

  public long getDuration() {
    return peer.getDuration();
  }

  public String getContentType() {
    return peer.getContentType();
  }

  public void setLoopCount(int count) {
    peer.setLoopCount(count);
  }

  public void addPlayerListener(PlayerListener listener) {
    if (listener == null || listeners.get(listener) != null) return;
    Events events = new Events(this, listener);
    listeners.put(listener, events);
    peer.addPlayerListener(events);
  }

  public void removePlayerListener(PlayerListener listener) {
    if (listener == null) return;
    Events events = (Events) listeners.remove(listener);
    if (events != null) peer.removePlayerListener(events);
  }

  // By MMAPI's name, whatever package the game named it in.
  public Control getControl(String controlType) {
    String name = controlType;  // null: MMAPI's IllegalArgumentException
    if (name != null && name.endsWith("VolumeControl")) name = "VolumeControl";
    if (name != null && name.endsWith("ToneControl")) name = "ToneControl";
    return wrap(peer.getControl(name));
  }

  public Control[] getControls() {
    javax.microedition.media.Control[] controls = peer.getControls();
    Control[] wrapped = new Control[controls.length];
    int count = 0;
    for (int i = 0; i < controls.length; i++) {
      Control control = wrap(controls[i]);
      if (control != null) wrapped[count++] = control;
    }
    Control[] result = new Control[count];
    System.arraycopy(wrapped, 0, result, 0, count);
    return result;
  }

  // The Siemens control for an MMAPI one (the same each time it is asked for); null for one the
  // Siemens API has no type for.
  synchronized Control wrap(javax.microedition.media.Control control) {
    if (control == null) return null;
    if (control == lastControl) return lastWrapper;
    Control wrapper = null;
    if (control instanceof VolumeControl) wrapper = new Volume((VolumeControl) control);
    if (control instanceof ToneControl) wrapper = new Tones((ToneControl) control);
    if (wrapper != null) {
      lastControl = control;
      lastWrapper = wrapper;
    }
    return wrapper;
  }
}
