// Nokia's touch feedback on the Virel, which has no touch screen: as Nokia documents for such a
// phone, every call is accepted and has no effect.
package com.nokia.mid.ui;

public class TactileFeedback {
  public static final int FEEDBACK_STYLE_BASIC = 1;
  public static final int FEEDBACK_STYLE_SENSITIVE = 2;

  public TactileFeedback() {}

  public void directFeedback(int style) {}

  public boolean isTouchFeedbackSupported() {
    return false;
  }

  public void registerFeedbackArea(Object uiObject, int id, int x, int y, int width, int height,
      int style) {}

  public void unregisterFeedbackArea(Object uiObject, int id) {}

  public void removeFeedbackForComponent(Object uiObject) {}

  public void moveFeedbackAreaToFirstPriority(Object uiObject, int id) {}
}
