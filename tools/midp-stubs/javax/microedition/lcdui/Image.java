// Compile-time stand-in for MIDP images: only what the compatibility classes call.
package javax.microedition.lcdui;

public class Image {
  public static Image createImage(String name) throws java.io.IOException {
    return null;
  }

  public static Image createImage(Image image, int x, int y, int width, int height,
      int transform) {
    return null;
  }

  public static Image createRGBImage(int[] rgb, int width, int height, boolean processAlpha) {
    return null;
  }

  public void getRGB(int[] rgbData, int offset, int scanlength, int x, int y, int width,
      int height) {}

  public int getWidth() {
    return 0;
  }

  public int getHeight() {
    return 0;
  }

  public static Image createImage(int width, int height) {
    return null;
  }

  public static Image createImage(byte[] imageData, int imageOffset, int imageLength) {
    return null;
  }

  public Graphics getGraphics() {
    return null;
  }
}
