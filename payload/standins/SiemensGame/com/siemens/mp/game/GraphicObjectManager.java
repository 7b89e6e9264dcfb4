// The Siemens scene: sprites and backgrounds drawn in order (the first at the back) into an
// image, each relative to the origin given, clipped to the image from there.
package com.siemens.mp.game;

import java.util.Vector;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

public class GraphicObjectManager {
  private final Vector objects = new Vector();

  public GraphicObjectManager() {}

  public void addObject(GraphicObject gobject) {
    objects.addElement(gobject);
  }

  public void insertObject(GraphicObject gobject, int position) {
    objects.insertElementAt(gobject, position);
  }

  public void deleteObject(GraphicObject gobject) {
    objects.removeElement(gobject);
  }

  public void deleteObject(int position) {
    objects.removeElementAt(position);
  }

  public GraphicObject getObjectAt(int index) {
    return (GraphicObject) objects.elementAt(index);
  }

  public int getObjectPosition(GraphicObject gobject) {
    return objects.indexOf(gobject);
  }

  // The texture already is in the form the sprites and backgrounds here read: a copy of it.
  public static byte[] createTextureBits(int width, int height, byte[] texture) {
    byte[] bits = new byte[texture.length];
    System.arraycopy(texture, 0, bits, 0, bits.length);
    return bits;
  }

  public void paint(ExtendedImage eimage, int x, int y) {
    paint(eimage.getImage(), x, y);
  }

  public void paint(Image image, int x, int y) {
    int width = image.getWidth() - x;
    int height = image.getHeight() - y;
    Graphics g = image.getGraphics();
    g.setClip(x, y, width, height);
    for (int i = 0; i < objects.size(); i++) {
      GraphicObject object = (GraphicObject) objects.elementAt(i);
      if (object.getVisible()) object.paint(g, x, y, width, height);
    }
  }
}
