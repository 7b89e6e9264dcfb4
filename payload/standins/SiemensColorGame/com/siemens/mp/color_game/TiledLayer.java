// A Siemens tiled layer: a MIDP tiled layer, each member handed to it.
package com.siemens.mp.color_game;

import javax.microedition.lcdui.Image;

public class TiledLayer extends Layer {
  final javax.microedition.lcdui.game.TiledLayer tiles;

  public TiledLayer(int columns, int rows, Image image, int tileWidth, int tileHeight) {
    this(new javax.microedition.lcdui.game.TiledLayer(columns, rows, image, tileWidth, tileHeight));
  }

  private TiledLayer(javax.microedition.lcdui.game.TiledLayer tiles) {
    super(tiles);
    this.tiles = tiles;
  }

  public int createAnimatedTile(int staticTileIndex) {
    return tiles.createAnimatedTile(staticTileIndex);
  }

  public void setAnimatedTile(int animatedTileIndex, int staticTileIndex) {
    tiles.setAnimatedTile(animatedTileIndex, staticTileIndex);
  }

  public int getAnimatedTile(int animatedTileIndex) {
    return tiles.getAnimatedTile(animatedTileIndex);
  }

  public void setCell(int col, int row, int tileIndex) {
    tiles.setCell(col, row, tileIndex);
  }

  public int getCell(int col, int row) {
    return tiles.getCell(col, row);
  }

  public void fillCells(int col, int row, int numCols, int numRows, int tileIndex) {
    tiles.fillCells(col, row, numCols, numRows, tileIndex);
  }

  public final int getCellWidth() {
    return tiles.getCellWidth();
  }

  public final int getCellHeight() {
    return tiles.getCellHeight();
  }

  public final int getColumns() {
    return tiles.getColumns();
  }

  public final int getRows() {
    return tiles.getRows();
  }

  public void setStaticTileSet(Image image, int tileWidth, int tileHeight) {
    tiles.setStaticTileSet(image, tileWidth, tileHeight);
  }
}
