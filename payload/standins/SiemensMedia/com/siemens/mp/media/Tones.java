// A Siemens tone sequence control over MMAPI's.
package com.siemens.mp.media;

import com.siemens.mp.media.control.ToneControl;

final class Tones implements ToneControl {
  private final javax.microedition.media.control.ToneControl peer;

  Tones(javax.microedition.media.control.ToneControl peer) {
    this.peer = peer;
  }

  public void setSequence(byte[] sequence) {
    peer.setSequence(sequence);
  }
}
