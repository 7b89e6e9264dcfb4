// Hands an MMAPI player's events to a Siemens listener, with the Siemens player as their source.
package com.siemens.mp.media;

final class Events implements javax.microedition.media.PlayerListener {
  private final MediaPlayer player;
  private final PlayerListener listener;

  Events(MediaPlayer player, PlayerListener listener) {
    this.player = player;
    this.listener = listener;
  }

  public void playerUpdate(javax.microedition.media.Player source, String event, Object eventData) {
    Object data = eventData;
    if (eventData instanceof javax.microedition.media.Control) {
      data = player.wrap((javax.microedition.media.Control) eventData);
    }
    listener.playerUpdate(player, event, data);
  }
}
