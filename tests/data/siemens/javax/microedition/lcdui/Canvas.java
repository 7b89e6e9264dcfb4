// The canvas type, for the game canvas.
package javax.microedition.lcdui;

public abstract class Canvas {}
