// A Siemens sprite on the Virel: frames stacked top to bottom in one MIDP image, the current one
// drawn with Graphics.drawRegion as a MIDP sprite is; the mask becomes the image's transparency.
package com.siemens.mp.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

public class Sprite extends GraphicObject {
  private final Image frames;
  private final int frameCount;
  private final int width;
  private final int height;
  private int frame;
  private int x;
  private int y;
  private int hitX;
  private int hitY;
  private int hitWidth;
  private int hitHeight;

  // width and height are a frame's; the frames follow one another in the arrays.
  public Sprite(byte[] pixels, int pixel_offset, int width, int height, byte[] mask,
                int mask_offset, int numFrames) {
    this(Bitmaps.image(pixels, pixel_offset, mask, mask_offset, width, height * count(numFrames)),
         count(numFrames));
  }

  public Sprite(ExtendedImage pixels, ExtendedImage mask, int numFrames) {
    this(Bitmaps.masked(pixels.getImage(), Bitmaps.of(mask)), count(numFrames));
  }

  public Sprite(Image pixels, Image mask, int numFrames) {
    this(Bitmaps.masked(pixels, mask), count(numFrames));
  }

  private Sprite(Image frames, int frameCount) {
    this.frames = frames;
    this.frameCount = frameCount;
    width = frames.getWidth();
    height = frames.getHeight() / frameCount;
    hitWidth = width;
    hitHeight = height;
  }

  private static int count(int numFrames) {
    return numFrames < 1 ? 1 : numFrames;
  }

  public void setFrame(int framenumber) {
    if (framenumber >= 0 && framenumber < frameCount) frame = framenumber;
  }

  public int getFrame() {
    return frame;
  }

  public void setPosition(int x, int y) {
    this.x = x;
    this.y = y;
  }

  public int getXPosition() {
    return x;
  }

  public int getYPosition() {
    return y;
  }

  public void setCollisionRectangle(int x, int y, int width, int height) {
    hitX = x;
    hitY = y;
    hitWidth = width;
    hitHeight = height;
  }

  public boolean isCollidingWith(Sprite other) {
    int left = x + hitX;
    int top = y + hitY;
    int otherLeft = other.x + other.hitX;
    int otherTop = other.y + other.hitY;
    return left < otherLeft + other.hitWidth && otherLeft < left + hitWidth
        && top < otherTop + other.hitHeight && otherTop < top + hitHeight;
  }

  public boolean isCollidingWithPos(int xpos, int ypos) {
    return xpos >= x + hitX && xpos < x + hitX + hitWidth && ypos >= y + hitY
        && ypos < y + hitY + hitHeight;
  }

  void paint(Graphics g, int originX, int originY, int areaWidth, int areaHeight) {
    g.drawRegion(frames, 0, frame * height, width, height, 0, originX + x, originY + y, TOP_LEFT);
  }
}
