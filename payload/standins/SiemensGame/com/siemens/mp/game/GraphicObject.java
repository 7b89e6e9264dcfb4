// What GraphicObjectManager draws: sprites and tiled backgrounds.
package com.siemens.mp.game;

import javax.microedition.lcdui.Graphics;

public class GraphicObject {
  static final int TOP_LEFT = 20;  // Graphics.TOP | Graphics.LEFT

  private boolean visible = true;

  GraphicObject() {}

  public void setVisible(boolean visible) {
    this.visible = visible;
  }

  public boolean getVisible() {
    return visible;
  }

  // Draws the object into the area of g that starts at (x, y), the manager's origin.
  void paint(Graphics g, int x, int y, int width, int height) {}
}
