// Stand-in: the type and its place in the hierarchy, for compiling and linking.
package javax.microedition.media;

public class MediaException extends Exception {
  public MediaException() {}

  public MediaException(String reason) {}
}
