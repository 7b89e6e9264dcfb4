package javax.microedition.media;

public class MediaException extends Exception {
  public MediaException(String reason) {
    super(reason);
  }
}
