// What the recording MIDP, MMAPI and WMA stand-ins were asked to do, a line a call.
package record;

public final class Log {
  public static final StringBuffer text = new StringBuffer();

  private Log() {}

  public static void line(String line) {
    text.append(line).append('\n');
  }
}
