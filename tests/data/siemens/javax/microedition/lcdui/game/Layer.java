// A recording MIDP layer: the calls it gets, under its name.
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import record.Log;

public abstract class Layer {
  final String name;

  Layer(String kind) {
    name = Log.name(kind);
  }

  void record(String call) {
    Log.line(name + "." + call);
  }

  public void setPosition(int x, int y) {
    record("setPosition " + x + " " + y);
  }

  public final int getX() {
    return 3;
  }

  public abstract void paint(Graphics g);

  public String toString() {
    return name;
  }
}
