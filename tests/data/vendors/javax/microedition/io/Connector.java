// A stand-in for the connector: message connections for "sms://" names, an IOException for a
// number with "fail" in it and a SecurityException for one with "deny".
package javax.microedition.io;

import java.io.IOException;
import record.Log;

public class Connector {
  private Connector() {}

  public static Connection open(String name) throws IOException {
    Log.line("Connector.open " + name);
    if (name.contains("fail")) throw new IOException("no network");
    if (name.contains("deny")) throw new SecurityException("not allowed");
    try {
      return (Connection) Class.forName("javax.wireless.messaging.RecordingConnection")
          .getConstructor(String.class).newInstance(name);
    } catch (ReflectiveOperationException e) {
      throw new ConnectionNotFoundException(name);
    }
  }
}
