// Told when a virtual keyboard appears or goes; the Virel has none, so never told.
package com.nokia.mid.ui;

public interface KeyboardVisibilityListener {
  void showNotify(int keyboardCategory);

  void hideNotify(int keyboardCategory);
}
