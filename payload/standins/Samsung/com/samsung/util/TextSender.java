// The WMA calls of SMS, apart so that SMS links on a handset without WMA.
package com.samsung.util;

import java.io.IOException;
import javax.microedition.io.Connector;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

final class TextSender {
  private TextSender() {}

  static void send(String number, String text) throws IOException {
    MessageConnection connection = null;
    try {
      connection = (MessageConnection) Connector.open("sms://".concat(number));
      TextMessage message = (TextMessage) connection.newMessage(MessageConnection.TEXT_MESSAGE);
      message.setPayloadText(text);
      connection.send(message);
    } catch (IOException e) {
      throw e;
    } catch (Exception e) {
      // Refused permission, a malformed number: a message that did not go.
      throw new IOException("Not sent");
    } finally {
      if (connection != null) {
        try {
          connection.close();
        } catch (Exception e) {
          // Sent or not, the connection is done with.
        }
      }
    }
  }
}
