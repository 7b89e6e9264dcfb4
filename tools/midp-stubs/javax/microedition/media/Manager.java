// Stand-in: the type and its place in the hierarchy, for compiling and linking.
package javax.microedition.media;

public final class Manager {
  private Manager() {}

  public static final String TONE_DEVICE_LOCATOR = "device://tone";

  public static String[] getSupportedContentTypes(String protocol) {
    return null;
  }

  public static String[] getSupportedProtocols(String contentType) {
    return null;
  }

  public static void playTone(int note, int duration, int volume) throws MediaException {}

  public static Player createPlayer(java.io.InputStream stream, String type)
      throws java.io.IOException, MediaException {
    return null;
  }

  public static Player createPlayer(String locator) throws java.io.IOException, MediaException {
    return null;
  }
}
