// Recording images: how each is made, with a name to follow it by.
package javax.microedition.lcdui;

import record.Log;

public class Image {
  private final String name = Log.name("image");
  private final int width;
  private final int height;

  private Image(int width, int height, String how) {
    this.width = width;
    this.height = height;
    Log.line("Image." + how + " -> " + name);
  }

  public static Image createImage(int width, int height) {
    return new Image(width, height, "createImage " + width + " " + height);
  }

  public static Image createImage(String path) {
    return new Image(1, 1, "createImage " + path);
  }

  public static Image createImage(Image image, int x, int y, int width, int height, int transform) {
    return new Image(width, height, "createImage " + image + " " + x + " " + y + " " + width + " "
                                        + height + " " + transform);
  }

  public static Image createRGBImage(int[] rgb, int width, int height, boolean processAlpha) {
    StringBuilder pixels = new StringBuilder();
    for (int p : rgb) pixels.append(pixels.length() == 0 ? "" : " ").append(Integer.toHexString(p));
    return new Image(width, height,
                     "createRGBImage [" + pixels + "] " + width + " " + height + " " + processAlpha);
  }

  public int getWidth() {
    return width;
  }

  public int getHeight() {
    return height;
  }

  public Graphics getGraphics() {
    return new Graphics(name);
  }

  public String toString() {
    return name;
  }
}
