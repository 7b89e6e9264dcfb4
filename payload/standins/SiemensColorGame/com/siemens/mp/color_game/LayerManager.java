// A Siemens layer manager: a MIDP layer manager holding the Siemens layers' MIDP layers in the
// same order, which draws them; the Siemens layers are kept beside it for getLayerAt.
package com.siemens.mp.color_game;

import java.util.Vector;
import javax.microedition.lcdui.Graphics;

public class LayerManager {
  private final javax.microedition.lcdui.game.LayerManager manager =
      new javax.microedition.lcdui.game.LayerManager();
  private final Vector layers = new Vector();

  public LayerManager() {}

  // As in MIDP, a layer already held moves to its new place.
  public void append(Layer l) {
    manager.append(l.peer);
    layers.removeElement(l);
    layers.addElement(l);
  }

  public void insert(Layer l, int index) {
    manager.insert(l.peer, index);
    layers.removeElement(l);
    layers.insertElementAt(l, index);
  }

  public void remove(Layer l) {
    manager.remove(l.peer);
    layers.removeElement(l);
  }

  public Layer getLayerAt(int index) {
    return (Layer) layers.elementAt(index);
  }

  public int getSize() {
    return layers.size();
  }

  public void setViewWindow(int x, int y, int width, int height) {
    manager.setViewWindow(x, y, width, height);
  }

  public void paint(Graphics g, int x, int y) {
    manager.paint(g, x, y);
  }
}
