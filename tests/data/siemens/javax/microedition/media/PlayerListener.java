package javax.microedition.media;

public interface PlayerListener {
  void playerUpdate(Player player, String event, Object eventData);
}
