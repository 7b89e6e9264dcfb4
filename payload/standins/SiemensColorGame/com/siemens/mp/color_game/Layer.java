// A Siemens layer: a MIDP layer (which games cannot subclass) held and asked on its behalf.
package com.siemens.mp.color_game;

import javax.microedition.lcdui.Graphics;

public abstract class Layer {
  final javax.microedition.lcdui.game.Layer peer;

  Layer(javax.microedition.lcdui.game.Layer peer) {
    this.peer = peer;
  }

  public void setPosition(int x, int y) {
    peer.setPosition(x, y);
  }

  public void move(int dx, int dy) {
    peer.move(dx, dy);
  }

  public final int getX() {
    return peer.getX();
  }

  public final int getY() {
    return peer.getY();
  }

  public final int getWidth() {
    return peer.getWidth();
  }

  public final int getHeight() {
    return peer.getHeight();
  }

  public void setVisible(boolean visible) {
    peer.setVisible(visible);
  }

  public final boolean isVisible() {
    return peer.isVisible();
  }

  public void paint(Graphics g) {
    peer.paint(g);
  }
}
