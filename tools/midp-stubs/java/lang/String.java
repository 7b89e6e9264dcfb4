// Compile-time stand-in for the CLDC string: the canvas names its keys with it.
package java.lang;

public final class String {
  public boolean endsWith(String suffix) {
    return false;
  }

  public String concat(String str) {
    return null;
  }

  public int length() {
    return 0;
  }

  public char charAt(int index) {
    return 0;
  }

  public int indexOf(String str) {
    return 0;
  }

  public String toLowerCase() {
    return null;
  }
}
