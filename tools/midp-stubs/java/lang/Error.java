// Compile-time stand-in: javac needs the unchecked throwables' root when it checks a catch.
package java.lang;

public class Error extends Throwable {
  public Error() {}
}
