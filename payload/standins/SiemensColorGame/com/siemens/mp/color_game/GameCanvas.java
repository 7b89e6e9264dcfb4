// The Siemens game canvas is MIDP's, under the Siemens name; its members are MIDP's.
package com.siemens.mp.color_game;

public abstract class GameCanvas extends javax.microedition.lcdui.game.GameCanvas {
  protected GameCanvas(boolean suppressKeyEvents) {
    super(suppressKeyEvents);
  }
}
