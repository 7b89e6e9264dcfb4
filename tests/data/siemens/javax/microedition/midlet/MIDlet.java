// The MIDlet type, for CurrentDisplay.getDisplay.
package javax.microedition.midlet;

public abstract class MIDlet {}
