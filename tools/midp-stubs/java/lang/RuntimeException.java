// Compile-time stand-in for the CLDC unchecked exception.
package java.lang;

public class RuntimeException extends Exception {
  public RuntimeException() {}

  public RuntimeException(String s) {}
}
