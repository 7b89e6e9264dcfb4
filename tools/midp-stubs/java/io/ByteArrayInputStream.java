// Compile-time stand-in for the CLDC stream over a byte array.
package java.io;

public class ByteArrayInputStream extends InputStream {
  public ByteArrayInputStream(byte[] buf) {}

  public ByteArrayInputStream(byte[] buf, int offset, int length) {}

  public int read() {
    return 0;
  }
}
