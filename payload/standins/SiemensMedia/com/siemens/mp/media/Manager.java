// The Siemens media manager on the Virel: MMAPI's, its players and failures given Siemens types.
package com.siemens.mp.media;

import java.io.IOException;
import java.io.InputStream;

public final class Manager {
  public static final String TONE_DEVICE_LOCATOR = "device://tone";

  private Manager() {}

  public static String[] getSupportedContentTypes(String protocol) {
    return javax.microedition.media.Manager.getSupportedContentTypes(protocol);
  }

  public static String[] getSupportedProtocols(String contentType) {
    return javax.microedition.media.Manager.getSupportedProtocols(contentType);
  }

  public static Player createPlayer(String locator) throws IOException, MediaException {
    try {
      return new MediaPlayer(javax.microedition.media.Manager.createPlayer(locator));
    } catch (javax.microedition.media.MediaException e) {
      throw MediaPlayer.failure(e);
    }
  }

  public static Player createPlayer(InputStream stream, String type)
      throws IOException, MediaException {
    try {
      return new MediaPlayer(javax.microedition.media.Manager.createPlayer(stream, type));
    } catch (javax.microedition.media.MediaException e) {
      throw MediaPlayer.failure(e);
    }
  }

  public static void playTone(int note, int duration, int volume) throws MediaException {
    try {
      javax.microedition.media.Manager.playTone(note, duration, volume);
    } catch (javax.microedition.media.MediaException e) {
      throw MediaPlayer.failure(e);
    }
  }
}
