// Compile-time stand-in: what Class.forName raises for a class the handset lacks.
package java.lang;

public class ClassNotFoundException extends Exception {
  public ClassNotFoundException() {}
}
