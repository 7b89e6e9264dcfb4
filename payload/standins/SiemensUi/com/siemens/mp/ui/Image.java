// Siemens image helpers on the Virel: MIDP images, made from resources, one-bit bitmaps and raw
// colour pixels; mirrored with MIDP transforms. An instance holds a MIDP image.
package com.siemens.mp.ui;

import java.io.IOException;

public class Image {
  private static final int TRANS_MIRROR = 2;          // Sprite.TRANS_MIRROR
  private static final int TRANS_MIRROR_ROT180 = 1;   // Sprite.TRANS_MIRROR_ROT180

  private final javax.microedition.lcdui.Image image;

  public Image(int imageWidth, int imageHeight) {
    image = javax.microedition.lcdui.Image.createImage(imageWidth, imageHeight);
  }

  public Image(javax.microedition.lcdui.Image image) {
    this.image = image;
  }

  public Image(byte[] imageData, int imageWidth, int imageHeight) {
    image = createImageFromBitmap(imageData, imageWidth, imageHeight);
  }

  public Image(byte[] bytes, int imageWidth, int imageHeight, boolean transparent) {
    image = transparent ? createTransparentImageFromBitmap(bytes, imageWidth, imageHeight)
                        : createImageFromBitmap(bytes, imageWidth, imageHeight);
  }

  public Image(String name, boolean doScale) throws IOException {
    image = javax.microedition.lcdui.Image.createImage(name);
  }

  public int getWidth() {
    return image.getWidth();
  }

  public int getHeight() {
    return image.getHeight();
  }

  // The Virel shows images at their own size: with or without scaling, the image as it is.
  public static javax.microedition.lcdui.Image createImageWithScaling(String name)
      throws IOException {
    return javax.microedition.lcdui.Image.createImage(name);
  }

  public static javax.microedition.lcdui.Image createImageWithoutScaling(String name)
      throws IOException {
    return javax.microedition.lcdui.Image.createImage(name);
  }

  public static javax.microedition.lcdui.Image createImageFromBitmap(byte[] imageData,
                                                                      int imageWidth,
                                                                      int imageHeight) {
    return Pixels.bitmap(imageData, null, imageWidth, imageHeight);
  }

  public static javax.microedition.lcdui.Image createImageFromBitmap(byte[] bytes, byte[] mask,
                                                                      int imageWidth,
                                                                      int imageHeight) {
    return Pixels.bitmap(bytes, mask, imageWidth, imageHeight);
  }

  public static javax.microedition.lcdui.Image createTransparentImageFromBitmap(byte[] bytes,
                                                                                 int width,
                                                                                 int height) {
    return Pixels.transparent(bytes, width, height);
  }

  public static javax.microedition.lcdui.Image createRGBImage(byte[] imageData, int imageWidth,
                                                               int imageHeight,
                                                               int BitsPerPixel) {
    return Pixels.colour(imageData, imageWidth, imageHeight, BitsPerPixel);
  }

  // There is no native image behind a MIDP one.
  public static int getNativeImage(javax.microedition.lcdui.Image img) {
    return 0;
  }

  public static javax.microedition.lcdui.Image mirrorImageHorizontally(
      javax.microedition.lcdui.Image image) {
    return javax.microedition.lcdui.Image.createImage(image, 0, 0, image.getWidth(),
                                                      image.getHeight(), TRANS_MIRROR);
  }

  public static javax.microedition.lcdui.Image mirrorImageVertically(
      javax.microedition.lcdui.Image image) {
    return javax.microedition.lcdui.Image.createImage(image, 0, 0, image.getWidth(),
                                                      image.getHeight(), TRANS_MIRROR_ROT180);
  }

  // Of a mutable image; 0xRRGGBB.
  public static void setPixelColor(javax.microedition.lcdui.Image image, int x, int y, int color) {
    javax.microedition.lcdui.Graphics g = image.getGraphics();
    g.setColor(color);
    g.fillRect(x, y, 1, 1);
  }

  public static int getPixelColor(javax.microedition.lcdui.Image image, int x, int y) {
    int[] pixel = new int[1];
    image.getRGB(pixel, 0, 1, x, y, 1, 1);
    return pixel[0] & 0xffffff;
  }
}
