// A game screen on the Siemens colour game canvas, as games for those phones build it.
import com.siemens.mp.color_game.GameCanvas;

public class SiemensScreen extends GameCanvas {
  public SiemensScreen() {
    super(false);
  }
}
