// Siemens text messages on the Virel: sent through WMA. A message that cannot be sent fails as
// the phone's does, with an IOException.
package com.siemens.mp.gsm;

import java.io.IOException;
import javax.microedition.io.Connector;
import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.Message;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

public class SMS {
  public SMS() {}

  // The number of messages the text went out in.
  public static int send(String number, String data) throws IOException {
    MessageConnection connection = open(number);
    try {
      TextMessage message =
          (TextMessage) connection.newMessage(MessageConnection.TEXT_MESSAGE);
      message.setPayloadText(data);
      return send(connection, message);
    } finally {
      connection.close();
    }
  }

  public static int send(String number, byte[] data) throws IOException {
    MessageConnection connection = open(number);
    try {
      BinaryMessage message =
          (BinaryMessage) connection.newMessage(MessageConnection.BINARY_MESSAGE);
      message.setPayloadData(data);
      return send(connection, message);
    } finally {
      connection.close();
    }
  }

  // A refusal (no permission, a number WMA does not take) is the IOException games expect.
  private static MessageConnection open(String number) throws IOException {
    try {
      return (MessageConnection) Connector.open("sms://".concat(number));
    } catch (RuntimeException e) {
      throw new IOException(e.getMessage());
    }
  }

  private static int send(MessageConnection connection, Message message) throws IOException {
    try {
      int segments = connection.numberOfSegments(message);
      connection.send(message);
      return segments > 0 ? segments : 1;
    } catch (RuntimeException e) {
      throw new IOException(e.getMessage());
    }
  }
}
