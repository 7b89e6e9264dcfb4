// Stand-in: the type and its place in the hierarchy, for compiling and linking.
package java.lang;

public class Exception extends Throwable {
  public Exception() {}

  public Exception(String s) {}
}
