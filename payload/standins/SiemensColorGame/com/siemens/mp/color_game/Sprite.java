// A Siemens sprite: a MIDP sprite, each member handed to it.
package com.siemens.mp.color_game;

import javax.microedition.lcdui.Image;

public class Sprite extends Layer {
  public static final int TRANS_NONE = 0;
  public static final int TRANS_ROT90 = 5;
  public static final int TRANS_ROT180 = 3;
  public static final int TRANS_ROT270 = 6;
  public static final int TRANS_MIRROR = 2;
  public static final int TRANS_MIRROR_ROT90 = 7;
  public static final int TRANS_MIRROR_ROT180 = 1;
  public static final int TRANS_MIRROR_ROT270 = 4;

  private final javax.microedition.lcdui.game.Sprite sprite;

  public Sprite(Image image) {
    this(new javax.microedition.lcdui.game.Sprite(image));
  }

  public Sprite(Image image, int frameWidth, int frameHeight) {
    this(new javax.microedition.lcdui.game.Sprite(image, frameWidth, frameHeight));
  }

  public Sprite(Sprite s) {
    this(new javax.microedition.lcdui.game.Sprite(s.sprite));
  }

  private Sprite(javax.microedition.lcdui.game.Sprite sprite) {
    super(sprite);
    this.sprite = sprite;
  }

  public void defineReferencePixel(int x, int y) {
    sprite.defineReferencePixel(x, y);
  }

  public void setRefPixelPosition(int x, int y) {
    sprite.setRefPixelPosition(x, y);
  }

  public int getRefPixelX() {
    return sprite.getRefPixelX();
  }

  public int getRefPixelY() {
    return sprite.getRefPixelY();
  }

  public void setFrame(int sequenceIndex) {
    sprite.setFrame(sequenceIndex);
  }

  public final int getFrame() {
    return sprite.getFrame();
  }

  public int getRawFrameCount() {
    return sprite.getRawFrameCount();
  }

  public int getFrameSequenceLength() {
    return sprite.getFrameSequenceLength();
  }

  public void nextFrame() {
    sprite.nextFrame();
  }

  public void prevFrame() {
    sprite.prevFrame();
  }

  public void setFrameSequence(int[] sequence) {
    sprite.setFrameSequence(sequence);
  }

  public void setImage(Image img, int frameWidth, int frameHeight) {
    sprite.setImage(img, frameWidth, frameHeight);
  }

  public void defineCollisionRectangle(int x, int y, int width, int height) {
    sprite.defineCollisionRectangle(x, y, width, height);
  }

  public void setTransform(int transform) {
    sprite.setTransform(transform);
  }

  public final boolean collidesWith(Sprite s, boolean pixelLevel) {
    return sprite.collidesWith(s.sprite, pixelLevel);
  }

  public final boolean collidesWith(TiledLayer t, boolean pixelLevel) {
    return sprite.collidesWith(t.tiles, pixelLevel);
  }

  public final boolean collidesWith(Image image, int x, int y, boolean pixelLevel) {
    return sprite.collidesWith(image, x, y, pixelLevel);
  }
}
