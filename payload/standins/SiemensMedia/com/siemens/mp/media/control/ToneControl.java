// The Siemens tone sequence control, as MMAPI's.
package com.siemens.mp.media.control;

public interface ToneControl extends com.siemens.mp.media.Control {
  byte VERSION = -2;
  byte TEMPO = -3;
  byte RESOLUTION = -4;
  byte BLOCK_START = -5;
  byte BLOCK_END = -6;
  byte PLAY_BLOCK = -7;
  byte SET_VOLUME = -8;
  byte REPEAT = -9;
  byte C4 = 60;
  byte SILENCE = -1;

  void setSequence(byte[] sequence);
}
