// Recording graphics: each drawing call, named by the image (or screen) drawn on.
package javax.microedition.lcdui;

import record.Log;

public class Graphics {
  private final String name;

  public Graphics(String name) {
    this.name = name;
  }

  private void record(String call) {
    Log.line(name + "." + call);
  }

  public void setColor(int RGB) {
    record(String.format("setColor %06x", RGB & 0xffffff));
  }

  public void fillRect(int x, int y, int width, int height) {
    record("fillRect " + x + " " + y + " " + width + " " + height);
  }

  public void setClip(int x, int y, int width, int height) {
    record("setClip " + x + " " + y + " " + width + " " + height);
  }

  public void drawRegion(Image src, int xSrc, int ySrc, int width, int height, int transform,
                         int xDest, int yDest, int anchor) {
    record("drawRegion " + src + " " + xSrc + " " + ySrc + " " + width + " " + height + " "
           + transform + " " + xDest + " " + yDest + " " + anchor);
  }

  public String toString() {
    return name;
  }
}
