// A Siemens tiled background on the Virel: 8x8 tiles stacked top to bottom in one MIDP image, a
// map of tile numbers (0 transparent, 1 white, 2 black, 3 the first tile), repeated in both
// directions from the position in the map.
package com.siemens.mp.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

public class TiledBackground extends GraphicObject {
  private static final int TILE = 8;

  private final Image tiles;
  private final byte[] map;
  private final int columns;
  private final int rows;
  private int mapX;
  private int mapY;

  public TiledBackground(byte[] tilePixels, byte[] tileMask, byte[] map, int widthInTiles,
                         int heightInTiles) {
    this(Bitmaps.image(tilePixels, 0, tileMask, 0, TILE, tilePixels.length / TILE * TILE), map,
         widthInTiles, heightInTiles);
  }

  public TiledBackground(ExtendedImage tilePixels, ExtendedImage tileMask, byte[] map,
                         int widthInTiles, int heightInTiles) {
    this(Bitmaps.masked(tilePixels.getImage(), Bitmaps.of(tileMask)), map,
         widthInTiles, heightInTiles);
  }

  public TiledBackground(Image tilePixels, Image tileMask, byte[] map, int widthInTiles,
                         int heightInTiles) {
    this(Bitmaps.masked(tilePixels, tileMask), map, widthInTiles, heightInTiles);
  }

  private TiledBackground(Image tiles, byte[] map, int widthInTiles, int heightInTiles) {
    this.tiles = tiles;
    this.map = map;
    columns = widthInTiles < 1 ? 1 : widthInTiles;
    rows = heightInTiles < 1 ? 1 : heightInTiles;
  }

  public int getMapElement(int xpos, int ypos) {
    return map[ypos * columns + xpos] & 0xff;
  }

  public void setMapElement(int xpos, int ypos, int mapElement) {
    map[ypos * columns + xpos] = (byte) mapElement;
  }

  public void setPositionInMap(int x, int y) {
    mapX = x;
    mapY = y;
  }

  void paint(Graphics g, int x, int y, int width, int height) {
    int offsetX = wrap(mapX, columns * TILE);
    int offsetY = wrap(mapY, rows * TILE);
    for (int top = -(offsetY % TILE); top < height; top += TILE) {
      int row = wrap((offsetY + top) / TILE, rows);
      for (int left = -(offsetX % TILE); left < width; left += TILE) {
        int column = wrap((offsetX + left) / TILE, columns);
        tile(g, getMapElement(column, row), x + left, y + top);
      }
    }
  }

  private void tile(Graphics g, int element, int x, int y) {
    if (element == 0) return;
    if (element < 3) {
      g.setColor(element == 1 ? 0xffffff : 0);
      g.fillRect(x, y, TILE, TILE);
    } else if ((element - 2) * TILE <= tiles.getHeight()) {
      g.drawRegion(tiles, 0, (element - 3) * TILE, TILE, TILE, 0, x, y, TOP_LEFT);
    }
  }

  private static int wrap(int value, int size) {
    int r = value % size;
    return r < 0 ? r + size : r;
  }
}
