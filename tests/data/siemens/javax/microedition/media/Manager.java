// A recording MMAPI manager: the tones asked for and the players made, on what. A tone of 13 ms
// and a type starting "video/" are refused, as by a handset without them.
package javax.microedition.media;

import java.io.IOException;
import java.io.InputStream;
import java.util.Arrays;
import record.Log;

public final class Manager {
  public static final String TONE_DEVICE_LOCATOR = "device://tone";

  public static void playTone(int note, int duration, int volume) throws MediaException {
    Log.line("Manager.playTone " + note + " " + duration + " " + volume
             + (duration == 13 ? " refused" : ""));
    if (duration == 13) throw new MediaException("no tone device");
  }

  public static Player createPlayer(String locator) {
    return new RecordingPlayer("Manager.createPlayer " + locator);
  }

  public static Player createPlayer(InputStream stream, String type)
      throws IOException, MediaException {
    if (type.startsWith("video/")) throw new MediaException("unsupported " + type);
    return new RecordingPlayer("Manager.createPlayer " + Arrays.toString(stream.readAllBytes())
                               + " " + type);
  }
}
