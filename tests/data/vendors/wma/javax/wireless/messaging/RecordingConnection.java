// A message connection that records the messages sent through it; kept apart from the other
// stand-ins so that a run without it is a handset without WMA.
package javax.wireless.messaging;

import record.Log;

public class RecordingConnection implements MessageConnection {
  private final String address;

  public RecordingConnection(String address) {
    this.address = address;
  }

  public Message newMessage(String type) {
    return newMessage(type, address);
  }

  public Message newMessage(String type, String address) {
    if (!type.equals(TEXT_MESSAGE)) throw new IllegalArgumentException(type);
    final String[] fields = {address, null};
    return new TextMessage() {
      public String getAddress() { return fields[0]; }
      public void setAddress(String a) { fields[0] = a; }
      public String getPayloadText() { return fields[1]; }
      public void setPayloadText(String t) { fields[1] = t; }
    };
  }

  public void send(Message msg) {
    Log.line("connection.send " + msg.getAddress() + " [" + ((TextMessage) msg).getPayloadText() + "]");
  }

  public void close() {
    Log.line("connection.close");
  }
}
