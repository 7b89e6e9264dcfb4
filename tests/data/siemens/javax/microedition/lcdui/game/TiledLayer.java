// A recording MIDP tiled layer.
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import record.Log;

public class TiledLayer extends Layer {
  public TiledLayer(int columns, int rows, Image image, int tileWidth, int tileHeight) {
    super("tiled");
    Log.line("TiledLayer " + columns + " " + rows + " " + image + " " + tileWidth + " " + tileHeight
             + " -> " + name);
  }

  public void setCell(int col, int row, int tileIndex) {
    record("setCell " + col + " " + row + " " + tileIndex);
  }

  public final void paint(Graphics g) {
    record("paint " + g);
  }
}
