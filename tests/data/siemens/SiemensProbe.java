// Calls the Siemens stand-ins against the recording MIDP, MMAPI and WMA stand-ins here and
// prints, section by section after a "== name" line, the calls they caused and what they returned.
import com.quillmoss.fullscreen.CurrentDisplay;
import com.siemens.mp.color_game.LayerManager;
import com.siemens.mp.color_game.TiledLayer;
import com.siemens.mp.game.GraphicObjectManager;
import com.siemens.mp.game.Light;
import com.siemens.mp.game.Melody;
import com.siemens.mp.game.MelodyComposer;
import com.siemens.mp.game.Sound;
import com.siemens.mp.game.Sprite;
import com.siemens.mp.game.TiledBackground;
import com.siemens.mp.game.Vibrator;
import com.siemens.mp.gsm.SMS;
import com.siemens.mp.media.Manager;
import com.siemens.mp.media.MediaException;
import com.siemens.mp.media.Player;
import com.siemens.mp.media.PlayerListener;
import com.siemens.mp.media.control.VolumeControl;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;
import record.Log;

public class SiemensProbe {
  static void begin(String name) {
    Log.line("== " + name);
  }

  public static void main(String[] args) throws Exception {
    begin("light and vibration");
    Light.setLightOn();  // before the game asked for its display: nothing
    Vibrator.triggerVibrator(100);
    CurrentDisplay.getDisplay(new MIDlet() {});
    Light.setLightOn();
    Light.setLightOff();
    Vibrator.triggerVibrator(250);
    Vibrator.startVibrator();
    Vibrator.stopVibrator();

    begin("tones");
    int[][] tones = {{440, 100}, {880, 50}, {262, 10}, {466, 20}, {0, 100}, {440, 0}, {440, 13}};
    for (int[] tone : tones) Sound.playTone(tone[0], tone[1]);

    begin("melody");
    MelodyComposer composer = new MelodyComposer();
    composer.setBPM(240);
    composer.appendNote(MelodyComposer.TONE_A3, MelodyComposer.TONELENGTH_1_4);
    composer.appendNote(MelodyComposer.TONE_PAUSE, MelodyComposer.TONELENGTH_1_8);
    composer.appendNote(MelodyComposer.TONE_MARK, 0);
    composer.appendNote(MelodyComposer.TONE_C0, MelodyComposer.TONELENGTH_DOTTED_1_2);
    composer.appendNote(MelodyComposer.TONE_REPEAT, 2);
    composer.appendNote(MelodyComposer.TONE_STOP, 0);
    composer.appendNote(MelodyComposer.TONE_H4, 0);
    Log.line("length " + composer.length());
    Melody melody = composer.getMelody();
    melody.play();
    melody.play();  // the first stops
    Melody.stop();

    sprites();
    backgrounds();
    colourGame();
    media();
    messages();
    images();
    System.out.print(Log.out);
  }

  static void sprites() {
    begin("sprites");
    Image frames = Image.createImage(4, 16);
    Sprite sprite = new Sprite(frames, null, 2);
    sprite.setPosition(5, 6);
    sprite.setFrame(1);
    Sprite other = new Sprite(frames, null, 2);
    other.setPosition(8, 13);
    Log.line("colliding " + sprite.isCollidingWith(other) + " " + sprite.isCollidingWithPos(9, 6));
    other.setCollisionRectangle(1, 1, 2, 2);
    Log.line("colliding " + sprite.isCollidingWith(other) + " " + other.isCollidingWithPos(8, 13));
    other.setVisible(false);
    GraphicObjectManager manager = new GraphicObjectManager();
    manager.addObject(other);
    manager.addObject(sprite);
    manager.paint(Image.createImage(20, 20), 1, 2);
    new Sprite(new byte[] {(byte) 0xa0, 0x40}, 0, 3, 1, new byte[] {(byte) 0xe0, 0x60}, 0, 2);
  }

  static void backgrounds() {
    begin("backgrounds");
    TiledBackground background = new TiledBackground(Image.createImage(8, 16), null,
                                                      new byte[] {0, 1, 2, 3, 4, 3, 0, 0}, 4, 2);
    GraphicObjectManager manager = new GraphicObjectManager();
    manager.addObject(background);
    Image screen = Image.createImage(36, 8);
    background.setPositionInMap(4, 0);
    manager.paint(screen, 0, 0);
    background.setPositionInMap(4, -8);  // the map repeats
    manager.paint(screen, 0, 0);
  }

  static void colourGame() {
    begin("colour game");
    Image image = Image.createImage(16, 8);
    com.siemens.mp.color_game.Sprite sprite = new com.siemens.mp.color_game.Sprite(image, 8, 8);
    sprite.setPosition(3, 4);
    sprite.setFrame(1);
    sprite.setTransform(com.siemens.mp.color_game.Sprite.TRANS_MIRROR);
    TiledLayer tiles = new TiledLayer(2, 2, image, 8, 8);
    tiles.setCell(1, 0, 2);
    Log.line("collides " + sprite.collidesWith(tiles, false) + " x " + tiles.getX());
    LayerManager layers = new LayerManager();
    layers.append(tiles);
    layers.insert(sprite, 0);
    layers.append(sprite);  // moves to the end
    Log.line("layers " + layers.getSize() + " last is the sprite " + (layers.getLayerAt(1) == sprite));
    layers.setViewWindow(0, 0, 10, 10);
    layers.paint(new Graphics("screen"), 1, 2);
    new com.siemens.mp.color_game.GameCanvas(true) {};
  }

  static void media() throws Exception {
    begin("media");
    final Player[] player = new Player[1];
    PlayerListener listener = new PlayerListener() {
      public void playerUpdate(Player source, String event, Object data) {
        Log.line("event " + event + " from the Siemens player " + (source == player[0])
                 + (data instanceof VolumeControl ? " with a Siemens volume control" : " " + data));
      }
    };
    player[0] = Manager.createPlayer(new ByteArrayInputStream(new byte[] {1, 2, 3}), "audio/midi");
    player[0].addPlayerListener(listener);
    player[0].prefetch();
    player[0].setLoopCount(-1);
    player[0].start();
    VolumeControl volume = (VolumeControl) player[0].getControl("VolumeControl");
    Log.line("level " + volume.setLevel(40));
    Log.line("same control " + (player[0].getControl("com.siemens.mp.media.control.VolumeControl")
                                == volume));
    player[0].stop();
    player[0].removePlayerListener(listener);
    player[0].start();
    try {
      Manager.createPlayer(new ByteArrayInputStream(new byte[0]), "video/mpeg");
    } catch (MediaException e) {
      Log.line("Siemens MediaException " + e.getMessage());
    }
  }

  static void messages() throws Exception {
    begin("messages");
    Log.line("sent " + SMS.send("12345", "hello"));
    Log.line("sent " + SMS.send("+4912", new byte[] {7, 8}));
    for (String number : new String[] {"000", "999"}) {
      try {
        SMS.send(number, "lost");
      } catch (IOException e) {
        Log.line("IOException " + e.getMessage());
      }
    }
  }

  static void images() throws Exception {
    begin("images");
    Image source = Image.createImage(6, 4);
    com.siemens.mp.ui.Image.mirrorImageHorizontally(source);
    com.siemens.mp.ui.Image.mirrorImageVertically(source);
    com.siemens.mp.ui.Image.createImageWithoutScaling("/pic.png");
    com.siemens.mp.ui.Image.createImageFromBitmap(new byte[] {(byte) 0x80, 0x40}, 2, 2);
    com.siemens.mp.ui.Image.createRGBImage(new byte[] {(byte) 0xe0, 0x03}, 2, 1, 8);
    com.siemens.mp.ui.Image.createRGBImage(new byte[] {0x1f, 0x00, 0x00, (byte) 0xf8}, 2, 1, 16);
  }
}
