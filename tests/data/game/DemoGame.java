// A minimal game canvas: draws nothing, but reports what it sees of the screen, so that a test
// can run it after adaptation beside the stand-in MIDP canvas.
import javax.microedition.lcdui.Canvas;

public class DemoGame extends Canvas {
  public static void main(String[] args) {
    DemoGame game = new DemoGame();
    // Printed piece by piece: a handset's CLDC has no string concatenation of a newer javac.
    System.out.print(game.getWidth());
    System.out.print(' ');
    System.out.print(game.getHeight());
    System.out.print(' ');
    System.out.println(Canvas.fullScreenCalls);
  }
}
