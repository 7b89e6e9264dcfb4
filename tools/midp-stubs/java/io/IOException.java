// Compile-time stand-in for the CLDC I/O failure.
package java.io;

public class IOException extends Exception {
  public IOException() {}

  public IOException(String s) {}
}
