// A recording MIDP sprite.
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import record.Log;

public class Sprite extends Layer {
  public Sprite(Image image, int frameWidth, int frameHeight) {
    super("sprite");
    Log.line("Sprite " + image + " " + frameWidth + " " + frameHeight + " -> " + name);
  }

  public Sprite(Sprite s) {
    super("sprite");
    Log.line("Sprite " + s + " -> " + name);
  }

  public void setFrame(int sequenceIndex) {
    record("setFrame " + sequenceIndex);
  }

  public void setTransform(int transform) {
    record("setTransform " + transform);
  }

  public final boolean collidesWith(TiledLayer t, boolean pixelLevel) {
    record("collidesWith " + t + " " + pixelLevel);
    return true;
  }

  public final void paint(Graphics g) {
    record("paint " + g);
  }
}
