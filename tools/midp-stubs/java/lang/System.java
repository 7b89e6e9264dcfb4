// Compile-time stand-in for the CLDC system class: array copies.
package java.lang;

public final class System {
  private System() {}

  public static void arraycopy(Object src, int srcPos, Object dest, int destPos, int length) {}
}
