// A stand-in for the MMAPI manager: records the players asked for, with the clip's bytes, and
// refuses them while `refuse` is set.
package javax.microedition.media;

import java.io.IOException;
import java.io.InputStream;
import record.Log;

public final class Manager {
  public static boolean refuse;
  private static int players;

  private Manager() {}

  public static Player createPlayer(InputStream stream, String type)
      throws IOException, MediaException {
    StringBuilder bytes = new StringBuilder();
    for (int b; (b = stream.read()) >= 0;) bytes.append((char) b);
    return created("[" + bytes + "] " + type);
  }

  public static Player createPlayer(String locator) throws IOException, MediaException {
    return created(locator);
  }

  private static Player created(String what) throws MediaException {
    Log.line("Manager.createPlayer " + what);
    if (refuse) throw new MediaException("refused");
    return new RecordingPlayer("player" + ++players);
  }
}
