// Siemens pixel data as MIDP images. One-bit bitmaps: a set bit black, rows starting on a byte,
// a mask's clear bit transparent. Transparent bitmaps: two bits a pixel, colour then
// transparency. Colour data: 8 bits (RRRGGGBB), 16 (RRRRRGGGGGGBBBBB, low byte first), 24 (RGB)
// or 32 (ARGB) a pixel.
package com.siemens.mp.ui;

import javax.microedition.lcdui.Image;

final class Pixels {
  private static final int BLACK = 0xff000000;
  private static final int WHITE = 0xffffffff;

  private Pixels() {}

  private static boolean bit(byte[] bits, int bitsPerRow, int x, int y) {
    int index = y * ((bitsPerRow + 7) / 8) + x / 8;
    return index < bits.length && (bits[index] & (0x80 >> (x & 7))) != 0;
  }

  static Image bitmap(byte[] pixels, byte[] mask, int width, int height) {
    int[] argb = new int[width * height];
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        boolean shown = mask == null || bit(mask, width, x, y);
        argb[y * width + x] = !shown ? 0 : bit(pixels, width, x, y) ? BLACK : WHITE;
      }
    }
    return Image.createRGBImage(argb, width, height, true);
  }

  static Image transparent(byte[] pixels, int width, int height) {
    int[] argb = new int[width * height];
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        boolean clear = bit(pixels, 2 * width, 2 * x + 1, y);
        argb[y * width + x] = clear ? 0 : bit(pixels, 2 * width, 2 * x, y) ? BLACK : WHITE;
      }
    }
    return Image.createRGBImage(argb, width, height, true);
  }

  static Image colour(byte[] data, int width, int height, int bitsPerPixel) {
    int size = bitsPerPixel <= 8 ? 1 : (bitsPerPixel + 7) / 8;
    int[] argb = new int[width * height];
    for (int i = 0; i < argb.length && (i + 1) * size <= data.length; i++) {
      argb[i] = pixel(data, i * size, size);
    }
    return Image.createRGBImage(argb, width, height, size == 4);
  }

  private static int pixel(byte[] data, int at, int size) {
    int b0 = data[at] & 0xff;
    if (size == 1) {
      return BLACK | (b0 & 0xe0) << 16 | (b0 & 0x1c) << 11 | (b0 & 0x03) << 6;
    }
    int b1 = data[at + 1] & 0xff;
    if (size == 2) {
      int v = b1 << 8 | b0;
      return BLACK | (v & 0xf800) << 8 | (v & 0x07e0) << 5 | (v & 0x001f) << 3;
    }
    int b2 = data[at + 2] & 0xff;
    if (size == 3) return BLACK | b0 << 16 | b1 << 8 | b2;
    return b0 << 24 | b1 << 16 | b2 << 8 | (data[at + 3] & 0xff);
  }
}
