// A stand-in for the MIDlet, for asking for its display.
package javax.microedition.midlet;

public abstract class MIDlet {
  protected MIDlet() {}
}
