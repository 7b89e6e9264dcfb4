// A recording message connection: the message made, what it holds, its sending and the close.
package javax.wireless.messaging;

import java.util.Arrays;
import record.Log;

public final class RecordingConnection implements MessageConnection {
  private final String name = Log.name("sms");

  private final class Payload implements TextMessage, BinaryMessage {
    String content = "";

    public void setPayloadText(String data) {
      content = data;
    }

    public void setPayloadData(byte[] data) {
      content = Arrays.toString(data);
    }
  }

  private void record(String call) {
    Log.line(name + "." + call);
  }

  public Message newMessage(String type) {
    record("newMessage " + type);
    return new Payload();
  }

  public int numberOfSegments(Message msg) {
    return 2;
  }

  public void send(Message msg) {
    record("send " + ((Payload) msg).content);
  }

  public void close() {
    record("close");
  }
}
