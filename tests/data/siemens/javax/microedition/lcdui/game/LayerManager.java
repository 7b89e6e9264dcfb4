// A recording MIDP layer manager.
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import record.Log;

public class LayerManager {
  public void append(Layer l) {
    Log.line("layers.append " + l);
  }

  public void insert(Layer l, int index) {
    Log.line("layers.insert " + l + " " + index);
  }

  public void remove(Layer l) {
    Log.line("layers.remove " + l);
  }

  public void setViewWindow(int x, int y, int width, int height) {
    Log.line("layers.setViewWindow " + x + " " + y + " " + width + " " + height);
  }

  public void paint(Graphics g, int x, int y) {
    Log.line("layers.paint " + g + " " + x + " " + y);
  }
}
