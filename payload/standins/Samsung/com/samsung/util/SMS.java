// Samsung's short message service on the Virel: a WMA text message to "sms://" and the number.
// Without WMA, or when the message cannot go, send fails with IOException as Samsung's does; the
// callback number has no WMA counterpart and is not sent.
package com.samsung.util;

import java.io.IOException;

public final class SMS {
  private SMS() {}

  public static boolean isSupported() {
    try {
      Class.forName("javax.wireless.messaging.MessageConnection");
      return true;
    } catch (Throwable e) {
      return false;
    }
  }

  // Sends the message and returns once it has gone.
  public static void send(SM message) throws IOException {
    if (message == null) throw new IOException("No message");
    String dest = message.getDestAddress();
    if (dest == null || dest.length() == 0) throw new IOException("No destination");
    if (!isSupported()) throw new IOException("No messaging");
    String text = message.getData();
    TextSender.send(dest, text == null ? "" : text);
  }
}
