// The Siemens one-bit bitmaps as MIDP images: a set bit is black, a clear one white; a mask's
// clear bit (or a mask image's light pixel) leaves the pixel transparent. Rows start on a byte.
package com.siemens.mp.game;

import javax.microedition.lcdui.Image;

final class Bitmaps {
  static final int BLACK = 0xff000000;
  static final int WHITE = 0xffffffff;

  private Bitmaps() {}

  static boolean bit(byte[] bits, int offset, int width, int x, int y) {
    int index = offset + y * ((width + 7) / 8) + x / 8;
    return index < bits.length && (bits[index] & (0x80 >> (x & 7))) != 0;
  }

  static int[] argb(byte[] pixels, int offset, byte[] mask, int maskOffset, int width, int height) {
    int[] argb = new int[width * height];
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        boolean shown = mask == null || bit(mask, maskOffset, width, x, y);
        argb[y * width + x] = !shown ? 0 : bit(pixels, offset, width, x, y) ? BLACK : WHITE;
      }
    }
    return argb;
  }

  static Image image(byte[] pixels, int offset, byte[] mask, int maskOffset, int width, int height) {
    return Image.createRGBImage(argb(pixels, offset, mask, maskOffset, width, height), width, height,
                                true);
  }

  static Image of(ExtendedImage image) {
    if (image == null) return null;
    return image.getImage();
  }

  static boolean dark(int argb) {
    int sum = ((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff);
    return sum < 3 * 128;
  }

  // The pixels of image, transparent where mask is light; image itself without a mask.
  static Image masked(Image image, Image mask) {
    if (mask == null) return image;
    int width = image.getWidth();
    int height = image.getHeight();
    int[] argb = new int[width * height];
    int[] shown = new int[width * height];
    image.getRGB(argb, 0, width, 0, 0, width, height);
    mask.getRGB(shown, 0, width, 0, 0, width, height);
    for (int i = 0; i < argb.length; i++) {
      if (!dark(shown[i])) argb[i] = 0;
    }
    return Image.createRGBImage(argb, width, height, true);
  }
}
