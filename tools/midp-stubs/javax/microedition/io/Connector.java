// Stand-in: the type and its place in the hierarchy, for compiling and linking.
package javax.microedition.io;

public class Connector {
  private Connector() {}

  public static Connection open(String name) throws java.io.IOException {
    return null;
  }
}
