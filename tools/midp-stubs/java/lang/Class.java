// Compile-time stand-in for the CLDC class object: the preverifier resolves it for every class.
package java.lang;

public final class Class {
  public static Class forName(String className) throws ClassNotFoundException {
    return null;
  }

  public java.io.InputStream getResourceAsStream(String name) {
    return null;
  }
}
