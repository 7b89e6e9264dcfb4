// A recording connector: message connections for "sms://" addresses; the number 000 has no
// network (IOException) and 999 is refused permission (SecurityException).
package javax.microedition.io;

import java.io.IOException;
import javax.wireless.messaging.RecordingConnection;
import record.Log;

public class Connector {
  public static Connection open(String name) throws IOException {
    Log.line("Connector.open " + name);
    if (name.endsWith("000")) throw new IOException("no network");
    if (name.endsWith("999")) throw new SecurityException("not allowed");
    return new RecordingConnection();
  }
}
