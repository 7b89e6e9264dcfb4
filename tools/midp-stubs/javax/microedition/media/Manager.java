// Stand-in: the type and its place in the hierarchy, for compiling and linking.
package javax.microedition.media;

public final class Manager {
  private Manager() {}

  public static Player createPlayer(java.io.InputStream stream, String type)
      throws java.io.IOException, MediaException {
    return null;
  }

  public static Player createPlayer(String locator) throws java.io.IOException, MediaException {
    return null;
  }
}
