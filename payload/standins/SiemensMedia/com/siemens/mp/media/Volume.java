// A Siemens volume control over MMAPI's.
package com.siemens.mp.media;

import com.siemens.mp.media.control.VolumeControl;

final class Volume implements VolumeControl {
  private final javax.microedition.media.control.VolumeControl peer;

  Volume(javax.microedition.media.control.VolumeControl peer) {
    this.peer = peer;
  }

  public void setMute(boolean mute) {
    peer.setMute(mute);
  }

  public boolean isMuted() {
    return peer.isMuted();
  }

  public int setLevel(int level) {
    return peer.setLevel(level);
  }

  public int getLevel() {
    return peer.getLevel();
  }
}
