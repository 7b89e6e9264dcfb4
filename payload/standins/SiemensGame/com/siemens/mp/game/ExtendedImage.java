// A Siemens extended image on the Virel: a mutable MIDP image drawn on with MIDP graphics, one
// bit a pixel (0 white, 1 black). The phone's direct copy to the screen has no MIDP counterpart.
package com.siemens.mp.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

public class ExtendedImage {
  private final Image image;

  public ExtendedImage(Image image) {
    this.image = image;
  }

  public Image getImage() {
    return image;
  }

  // Nothing: MIDP draws on the screen only from a canvas's paint.
  public void blitToScreen(int x, int y) {}

  public void clear(byte color) {
    fill(color, 0, 0, image.getWidth(), image.getHeight());
  }

  public void setPixel(int x, int y, byte color) {
    fill(color, x, y, 1, 1);
  }

  public int getPixel(int x, int y) {
    int[] pixel = new int[1];
    image.getRGB(pixel, 0, 1, x, y, 1, 1);
    return Bitmaps.dark(pixel[0]) ? 1 : 0;
  }

  public void setPixels(byte[] pixels, int x, int y, int width, int height) {
    int[] argb = Bitmaps.argb(pixels, 0, null, 0, width, height);
    image.getGraphics().drawRGB(argb, 0, width, x, y, width, height, false);
  }

  public void getPixelBytes(byte[] pixels, int x, int y, int width, int height) {
    int[] argb = new int[width * height];
    image.getRGB(argb, 0, width, x, y, width, height);
    int row = (width + 7) / 8;
    for (int j = 0; j < height; j++) {
      for (int i = 0; i < width; i++) {
        int index = j * row + i / 8;
        if (index >= pixels.length) return;
        int bit = 0x80 >> (i & 7);
        pixels[index] = (byte) (Bitmaps.dark(argb[j * width + i]) ? pixels[index] | bit
                                                                  : pixels[index] & ~bit);
      }
    }
  }

  private void fill(byte color, int x, int y, int width, int height) {
    Graphics g = image.getGraphics();
    g.setColor(color == 0 ? 0xffffff : 0);
    g.fillRect(x, y, width, height);
  }
}
