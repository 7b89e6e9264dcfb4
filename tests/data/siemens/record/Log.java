// The one log the recording MIDP, MMAPI and WMA stand-ins write, a line per call, so a test can
// compare the exact sequence the Siemens classes caused.
package record;

public final class Log {
  public static final StringBuilder out = new StringBuilder();
  private static final java.util.HashMap<String, Integer> counts = new java.util.HashMap<>();

  private Log() {}

  public static void line(String text) {
    out.append(text).append('\n');
  }

  // "kind1", "kind2"...: names for the objects the stand-ins make.
  public static String name(String kind) {
    int n = counts.merge(kind, 1, Integer::sum);
    return kind + n;
  }
}
