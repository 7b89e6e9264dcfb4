package javax.microedition.media.control;

public interface ToneControl extends javax.microedition.media.Control {
  void setSequence(byte[] sequence);
}
