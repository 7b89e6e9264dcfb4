// A recording MIDP game canvas: how it was constructed.
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Canvas;
import record.Log;

public abstract class GameCanvas extends Canvas {
  protected GameCanvas(boolean suppressKeyEvents) {
    Log.line("GameCanvas " + suppressKeyEvents);
  }
}
